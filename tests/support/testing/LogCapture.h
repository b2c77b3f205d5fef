#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::test {

// Collects every log message of the process while it lives, from any thread, as
// "<level> <category>: <text>" (the levels as in the log file), with the program's debug lines
// switched on. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The lines that contain `text`.
    QStringList linesWith(const QString& text) const;
};

} // namespace orvandel::test
