#pragma once

#include "app/Startup.h"
#include "testing/LoggedInSession.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace orvandel::test {

// A test of the windows as X11 shows them, with a logged-in session; skipped on any other
// platform.
struct OnX11 : ::testing::Test, LoggedInSession
{
    static void SetUpTestSuite() { app::IdentifyApplication(); }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform, not " << QGuiApplication::platformName().toStdString();
    }
};

} // namespace orvandel::test
