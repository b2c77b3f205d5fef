#pragma once

#include "testing/FakeTransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvandel::test {

// Lets the event loop run until `done` holds (for waits on the test's own thread; work on other
// threads is waited for with WaitUntil in Polling.h). What never happens fails the test, named by
// `what`, instead of hanging it.
inline bool RunEventsUntil(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer giveUp(30'000);
    while (!done()) {
        if (giveUp.hasExpired()) {
            ADD_FAILURE() << "still waiting for " << what;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The replies of the fake transport that are not held come back, those of the requests the
// replies start included. They are handed over at once rather than through a turn of the event
// loop, which would also run what else is queued: above all the deletion of a window that closed
// itself on its reply, which a test may hold on its stack.
inline void AwaitReplies(FakeTransport& transport)
{
    transport.deliverReplies();
}

// Until `window` no longer waits for a request: its busy cursor is gone.
inline void AwaitIdle(const QWidget* window)
{
    RunEventsUntil([window] { return window->cursor().shape() != Qt::BusyCursor; }, "the window's request");
}

} // namespace orvandel::test
