#pragma once

#include <QDateTime>

namespace orvandel::platform {

// The local wall clock. Everything that reads "now" or sets the system time goes through
// this interface so that tests can run against a fake and never touch the real clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Sets the system clock; false when the process lacks the right (the usual case).
    virtual bool setNow(const QDateTime& localTime) = 0;
};

Clock& currentClock();
// Replaces the process clock; pass nullptr to restore the system clock. The caller keeps ownership.
void setClock(Clock* replacement);

// A clock that stands still until told otherwise. setNow() moves it and records the call.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start) : current_(std::move(start)) {}
    QDateTime now() const override { return current_; }
    bool setNow(const QDateTime& localTime) override;
    void advance(qint64 milliseconds) { current_ = current_.addMSecs(milliseconds); }
    void set(const QDateTime& t) { current_ = t; }
    void setAllowSetting(bool allow) { allowSetting_ = allow; }
    int setCalls() const { return setCalls_; }

private:
    QDateTime current_;
    bool allowSetting_ = false;
    int setCalls_ = 0;
};

// Installs a clock for the lifetime of the guard and restores the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace orvandel::platform
