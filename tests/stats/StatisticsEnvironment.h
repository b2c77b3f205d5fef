#pragma once

#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "stats/StatisticsWindow.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/MessageRecorder.h"
#include "testing/RevocationRecorder.h"
#include "testing/TestEnvironment.h"

#include <QMdiArea>

namespace orvandel::test {

// A logged-in session whose service, clock, settings file, message boxes and process exit are
// stand-ins, and a statistics window in a frame of its own: what the statistics tests, the
// export probe and the statistics benchmark drive.
struct StatisticsEnvironment
{
    explicit StatisticsEnvironment(const QDateTime& now = QDateTime(QDate(2026, 12, 10), QTime(16, 0)))
        : clock(now)
    {
        session.setPhone(QStringLiteral("13912345678"));
        window = new stats::StatisticsWindow(session);
        frame.addSubWindow(window);
    }

    // Shows the frame at `size` with the window in it.
    void show(const QSize& size)
    {
        frame.resize(size);
        frame.show();
        window->show();
    }

    TemporarySettings store;
    MessageRecorder boxes;
    ExitRecorder exits;
    FakeClock clock;
    FakeTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
    RevocationRecorder revocations{session};
    QMdiArea frame;
    stats::StatisticsWindow* window = nullptr; // owned by the frame
};

} // namespace orvandel::test
