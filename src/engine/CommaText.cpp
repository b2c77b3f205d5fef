#include "engine/CommaText.h"

namespace orvandel::engine {

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

} // namespace

CommaItems::CommaItems(QStringView text)
{
    // A NUL ends the text, as it would for a C string.
    qsizetype end = text.indexOf(QChar(0));
    if (end < 0)
        end = text.size();
    qsizetype p = 0;
    while (p < end && IsBlank(text[p]))
        ++p;
    while (p < end) {
        if (text[p] == QLatin1Char('"')) {
            QString item;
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
            // Moving a QString keeps its characters where they are, so the view stays valid.
            unquoted_.push_back(std::move(item));
            items_.append(QStringView(unquoted_.back()));
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                ++p;
            items_.append(text.mid(start, p - start));
        }
        while (p < end && IsBlank(text[p]))
            ++p;
        if (p < end && text[p] == QLatin1Char(',')) {
            if (p + 1 >= end)
                items_.append(QStringView());
            do {
                ++p;
            } while (p < end && IsBlank(text[p]));
        }
    }
}

QStringList SplitCommaText(QStringView text)
{
    const CommaItems items(text);
    QStringList list;
    list.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        list.append(items[i].toString());
    return list;
}

} // namespace orvandel::engine
