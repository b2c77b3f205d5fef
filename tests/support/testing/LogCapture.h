#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::test {

// Collects every log message of the process while it lives, from any thread, as
// "<level> <category>: <text>" (the levels as in the log file) instead of printing it.
// One at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The lines that contain `text`.
    QStringList linesWith(const QString& text) const;
    // The lines of one category, e.g. "orvandel.session".
    QStringList linesOf(const char* category) const;
};

} // namespace orvandel::test
