// The main of the window modules' test programs: a widgets application on the offscreen
// platform unless told otherwise.
#include "testing/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows that reach out on their own (the main window's signal channel and heartbeat)
    // stay on this computer and off the ports of a program running beside the tests.
    if (qEnvironmentVariableIsEmpty("ORVANDEL_SERVICE_HOST"))
        qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    if (qEnvironmentVariableIsEmpty("ORVANDEL_SIGNAL_PORT"))
        qputenv("ORVANDEL_SIGNAL_PORT", QByteArray::number(orvandel::test::FreeUdpPort()));
    if (qEnvironmentVariableIsEmpty("ORVANDEL_HEARTBEAT_PORT"))
        qputenv("ORVANDEL_HEARTBEAT_PORT", QByteArray::number(orvandel::test::FreeUdpPort()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
