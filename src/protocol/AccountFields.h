#pragma once

#include <QString>

namespace orvandel::protocol {

// True for an 11-digit mobile number: 11 characters once the blanks at both ends are
// removed, "1" first, the second character not "0", "1" or "2", characters 3 to 11 digits.
// The character rules read the text as given, so a trailing blank passes and a leading one
// does not. Client and service check accounts with the same rule.
bool IsMobileNumber(const QString& text);

// The text without the blanks and control characters at both of its ends.
QString TrimBlanks(const QString& text);

} // namespace orvandel::protocol
