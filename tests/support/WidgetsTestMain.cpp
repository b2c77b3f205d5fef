// The main of the window modules' test programs: a widgets application on the offscreen
// platform unless told otherwise.
#include "platform/widgets/Fonts.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own session bus, and with it the user's keyring and notifications, is out of
    // the tests' reach: a test that needs a bus runs in a private one that the script starting
    // it provides (tests/support/private-session.sh). Otherwise there is no bus at all: none
    // named, none in the runtime folder, none started for an X display.
    QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("ORVANDEL_TEST_PRIVATE_BUS")) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            qunsetenv("DISPLAY");
    }
    // Windows that reach out on their own (the main window's signal channel and heartbeat)
    // stay on this computer and off the ports of a program running beside the tests. The
    // heartbeats go to a port held here, so no test beside this one receives a stray one; the
    // signal channel listens on a port that was free when the program started.
    const orvandel::test::HeldPort heartbeatPort(orvandel::test::HeldPort::Kind::Udp);
    if (qEnvironmentVariableIsEmpty("ORVANDEL_SERVICE_HOST"))
        qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    if (qEnvironmentVariableIsEmpty("ORVANDEL_SIGNAL_PORT")) {
        const std::uint16_t signalPort =
            orvandel::test::BindOnFreeUdpPort([](std::uint16_t) { return true; });
        qputenv("ORVANDEL_SIGNAL_PORT", QByteArray::number(signalPort));
    }
    if (qEnvironmentVariableIsEmpty("ORVANDEL_HEARTBEAT_PORT"))
        qputenv("ORVANDEL_HEARTBEAT_PORT", QByteArray::number(heartbeatPort.number()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The windows find the fonts the program finds.
    orvandel::platform::SubstituteWindowsFaces();
    return RUN_ALL_TESTS();
}
