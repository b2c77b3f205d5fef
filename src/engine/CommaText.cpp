#include "engine/CommaText.h"

namespace orvandel::engine {

CommaItems::CommaItems(QStringView text)
{
    // A NUL ends the text, as it would for a C string.
    const qsizetype nul = text.indexOf(QChar(0));
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + (nul < 0 ? text.size() : nul);
    const auto blank = [](char16_t c) { return c >= 1 && c <= u' '; };
    const char16_t* p = begin;
    while (p != end && blank(*p))
        ++p;
    while (p != end) {
        if (*p == u'"') {
            QString item;
            ++p;
            while (p != end) {
                if (*p == u'"') {
                    if (p + 1 != end && p[1] == u'"') {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += QChar(*p);
                ++p;
            }
            // Moving a QString keeps its characters where they are, so the view stays valid.
            unquoted_.push_back(std::move(item));
            items_.append(QStringView(unquoted_.back()));
        } else {
            const char16_t* const start = p;
            while (p != end && *p > u' ' && *p != u',')
                ++p;
            items_.append(QStringView(start, p - start));
        }
        while (p != end && blank(*p))
            ++p;
        if (p != end && *p == u',') {
            if (p + 1 == end)
                items_.append(QStringView());
            do {
                ++p;
            } while (p != end && blank(*p));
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
