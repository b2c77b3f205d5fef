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

bool ReadPlainIntegers(const QString& text, std::int32_t* values, std::size_t count, QStringView* next)
{
    // The NUL after a QString's last character ends every digit run, so the loop over the digits
    // needs no bound of its own: this is most of the engine's reading of a reply.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    for (std::size_t i = 0; i < count; ++i) {
        const bool negative = *p == u'-';
        if (negative || *p == u'+')
            ++p;
        const char16_t* const digits = p;
        std::uint64_t magnitude = 0;
        for (unsigned digit; (digit = static_cast<unsigned>(*p) - u'0') <= 9; ++p)
            magnitude = magnitude * 10 + digit; // wraps harmlessly past ten digits, refused below
        const std::ptrdiff_t length = p - digits;
        if (length == 0 || length > 10 || magnitude > (negative ? 2147483648U : 2147483647U))
            return false;
        values[i] = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                       : static_cast<std::int64_t>(magnitude));
        const bool last = i + 1 == count;
        if (p == end ? !last : *p != u',')
            return false;
        if (!last)
            ++p;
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
