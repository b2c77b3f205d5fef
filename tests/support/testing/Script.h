#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace orvandel::test {

// Plays the user while the program runs its own event loop: every few milliseconds, tries the
// next step until it reports it was done.
class Script : public QObject
{
public:
    void then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    void start()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (next_ < steps_.size() && steps_[next_]())
                ++next_;
        });
        timer_.start();
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

} // namespace orvandel::test
