#pragma once

#include "platform/Clock.h"

namespace orvandel::test {

// A clock that stands still until the test moves it. It is the clock of the process from its
// creation to its destruction, when the previous clock comes back.
class FakeClock : public platform::Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 10), QTime(10, 0)))
        : current_(std::move(start)), previous_(replace(this))
    {
    }
    ~FakeClock() override { replace(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override { return current_; }
    void advance(qint64 milliseconds) { current_ = current_.addMSecs(milliseconds); }
    void set(const QDateTime& t) { current_ = t; }

private:
    QDateTime current_;
    Clock* previous_;
};

} // namespace orvandel::test
