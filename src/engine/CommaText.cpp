#include "engine/CommaText.h"

namespace orvandel::engine {

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

QStringList SplitCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    // A NUL ends the text, as it would for a C string.
    qsizetype end = text.indexOf(QChar(0));
    if (end < 0)
        end = n;
    qsizetype p = 0;
    while (p < end && IsBlank(text[p]))
        ++p;
    while (p < end) {
        QString item;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < end) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < end && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p];
                ++p;
            }
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (p < end && IsBlank(text[p]))
            ++p;
        if (p < end && text[p] == QLatin1Char(',')) {
            if (p + 1 >= end)
                items.append(QString());
            do {
                ++p;
            } while (p < end && IsBlank(text[p]));
        }
    }
    return items;
}

} // namespace orvandel::engine
