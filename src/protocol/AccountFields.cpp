/*
 * Trims blanks from account text and checks whether that text reads as a mobile number.
 */
#include "protocol/AccountFields.h"

namespace orvandel::protocol {

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to 0x20 counts as a blank, spaces and control characters alike, so "
    // \t138\n" trims to "138".
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool IsMobileNumber(const QString& text)
{
    if (TrimBlanks(text).size() != 11)
        return false;
    // From here the text holds at least 11 characters.
    if (text[0] != QLatin1Char('1'))
        return false;
    const QChar second = text[1];
    if (second == QLatin1Char('0') || second == QLatin1Char('1') || second == QLatin1Char('2'))
        return false;
    // Indexes 2 to 10 must be ASCII digits, so full-width digits fail here.
    for (int i = 2; i < 11; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace orvandel::protocol
