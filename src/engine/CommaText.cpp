#include "engine/CommaText.h"

namespace orvandel::engine {

namespace {

// The usual comma text of a reply holds only digits, signs and dashes between single commas.
// Such a text splits at its commas; anything else (blanks, quotes, a NUL) takes the general way.
bool SplitPlain(QStringView text, QVarLengthArray<QStringView, 12>& items)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* start = begin;
    for (const char16_t* p = begin; p != end; ++p) {
        const char16_t c = *p;
        if (c == u',') {
            items.append(QStringView(start, p - start));
            start = p + 1;
        } else if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+')) {
            items.clear();
            return false;
        }
    }
    if (start != begin || start != end)
        items.append(QStringView(start, end - start));
    return true;
}

} // namespace

CommaItems::CommaItems(QStringView text)
{
    if (SplitPlain(text, items_))
        return;
    // A NUL ends the text, as it would for a C string; the loops below stop at one.
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const auto at = [&](const char16_t* q) { return q != end && *q != 0; };
    const auto blank = [](char16_t c) { return c >= 1 && c <= u' '; };
    while (at(p) && blank(*p))
        ++p;
    while (at(p)) {
        if (*p == u'"') {
            QString item;
            ++p;
            while (at(p)) {
                if (*p == u'"') {
                    if (at(p + 1) && p[1] == u'"') {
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
            while (at(p) && *p > u' ' && *p != u',')
                ++p;
            items_.append(QStringView(start, p - start));
        }
        while (at(p) && blank(*p))
            ++p;
        if (at(p) && *p == u',') {
            if (!at(p + 1))
                items_.append(QStringView());
            do {
                ++p;
            } while (at(p) && blank(*p));
        }
    }
}

bool ReadPlainIntegers(QStringView text, std::int32_t* values, std::size_t count, QStringView* next)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (p == end || *p != u',')
                return false;
            ++p;
        }
        const bool negative = p != end && *p == u'-';
        if (p != end && (*p == u'-' || *p == u'+'))
            ++p;
        const char16_t* const digits = p;
        const char16_t* const limit = end - p > 10 ? p + 10 : end; // no more than ten digits
        std::int64_t value = 0;
        for (; p != limit; ++p) {
            const unsigned digit = static_cast<unsigned>(*p) - u'0';
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (p == digits || (p != end && *p != u','))
            return false;
        if (negative)
            value = -value;
        if (value > std::int64_t{2147483647} || value < -std::int64_t{2147483648})
            return false;
        values[i] = static_cast<std::int32_t>(value);
    }
    *next = {};
    if (p == end)
        return true;
    const auto plain = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+'; };
    const char16_t* const start = ++p; // past the comma after the last integer
    while (p != end && *p != u',') {
        if (!plain(*p))
            return false;
        ++p;
    }
    *next = QStringView(start, p - start);
    for (; p != end; ++p) {
        if (!plain(*p) && *p != u',')
            return false;
    }
    return true;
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
