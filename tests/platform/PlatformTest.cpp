#include "platform/Clock.h"
#include "platform/Endpoints.h"
#include "platform/FileVersion.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/ProcessExit.h"
#include "platform/SettingsStorage.h"
#include "platform/VolumeSerial.h"
#include "platform/widgets/Desktop.h"
#include "testing/DesktopRecorder.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"
#include "testing/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvandel;
using namespace orvandel::platform;

TEST(SettingsStorage, MissingValuesReadEmptyAndWrittenValuesRoundTrip)
{
    test::TemporarySettings settings;
    SettingsStorage& storage = SettingsStorage::current();
    EXPECT_EQ(&storage, &settings);
    EXPECT_EQ(storage.read("phone"), QString());
    storage.write("phone", "13800000000");
    storage.write("psw", "密码/=x y");
    EXPECT_EQ(storage.read("phone"), "13800000000");
    EXPECT_EQ(storage.read("psw"), "密码/=x y");
    // Another reader of the same file sees the same values.
    EXPECT_EQ(IniSettingsFile(settings.path()).read("psw"), "密码/=x y");
    storage.write("phone", "");
    EXPECT_EQ(storage.read("phone"), QString());
}

TEST(SettingsStorage, FileIsReadableByItsOwnerOnly)
{
    test::TemporarySettings settings;
    settings.write("psw", "secret");
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(settings.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Still owner-only after the file has been rewritten.
    settings.write("psw", "other");
    ASSERT_EQ(::stat(QFile::encodeName(settings.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SettingsStorage, UnwritableLocationDropsWritesAndReadsEmpty)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A path below a regular file can never be created.
    IniSettingsFile settings(blocker + "/orvandel/orvandel.ini");
    settings.write("phone", "1");
    EXPECT_EQ(settings.read("phone"), QString());
}

TEST(SettingsStorage, UserFileIsInTheConfigurationFolder)
{
    EXPECT_TRUE(UserSettingsPath().endsWith("/orvandel/orvandel.ini"));
}

TEST(Endpoints, DefaultsAndOverrides)
{
    test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "");
    test::ScopedEnv port("ORVANDEL_SERVICE_PORT", "");
    test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL", "");
    test::ScopedEnv signal("ORVANDEL_SIGNAL_PORT", "not-a-port");
    Endpoints e = endpoints();
    EXPECT_EQ(e.serviceHost, kDefaultServiceHost);
    EXPECT_EQ(e.servicePort, 29999);
    EXPECT_EQ(e.picturePort, 80);
    EXPECT_EQ(e.heartbeatPort, 29999);
    EXPECT_EQ(e.signalPort, 30000);
    EXPECT_EQ(MessageGatewayUrl(), kDefaultGatewayUrl);
    EXPECT_EQ(ServiceBaseUrl(), QString("http://%1:29999/QH").arg(kDefaultServiceHost));

    test::ScopedEnv host2("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    test::ScopedEnv port2("ORVANDEL_SERVICE_PORT", "40001");
    test::ScopedEnv picture("ORVANDEL_PICTURE_PORT", "40002");
    test::ScopedEnv heartbeat("ORVANDEL_HEARTBEAT_PORT", "40003");
    test::ScopedEnv signal2("ORVANDEL_SIGNAL_PORT", "40004");
    test::ScopedEnv gateway2("ORVANDEL_GATEWAY_URL", "http://127.0.0.1:40005/message/sendmessage");
    e = endpoints();
    EXPECT_EQ(e.serviceHost, "127.0.0.1");
    EXPECT_EQ(e.servicePort, 40001);
    EXPECT_EQ(e.picturePort, 40002);
    EXPECT_EQ(e.heartbeatPort, 40003);
    EXPECT_EQ(e.signalPort, 40004);
    EXPECT_EQ(ServiceBaseUrl(), "http://127.0.0.1:40001/QH");
    EXPECT_EQ(DataServiceHost(), "127.0.0.1");
    EXPECT_EQ(MessageGatewayUrl(), "http://127.0.0.1:40005/message/sendmessage");
}

TEST(FileVersion, IsTheProjectVersion)
{
    EXPECT_EQ(FileVersion(), "1.8.1.0");
}

TEST(VolumeSerial, IsStableWithinAMachine)
{
    EXPECT_EQ(VolumeSerialNumber(), VolumeSerialNumber());
}

TEST(WebAddress, OnlyHttpAndHttpsAreOpened)
{
    test::DesktopRecorder desktop;
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://www.example.com/down/setup.exe", true},
        {"https://example.com", true},
        {"  https://example.com/a?b=c  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"http://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenWebAddress(c.address), c.opens) << c.address;
    EXPECT_EQ(desktop.opened, QStringList({"http://www.example.com/down/setup.exe", "https://example.com",
                                   "https://example.com/a?b=c"}));
}

TEST(MessageBoxes, ReplacementsNestAndRestore)
{
    MessageBoxes& real = MessageBoxes::current();
    {
        test::MessageRecorder outer;
        {
            test::MessageRecorder inner;
            inner.answer = false;
            ShowInfoMessage("a");
            ShowErrorMessage("b");
            EXPECT_FALSE(AskYesNo("c"));
            ShowPlainMessage("Orvandel", "d");
            ASSERT_EQ(inner.entries.size(), 4);
            EXPECT_EQ(inner.entries[0].kind, "info");
            EXPECT_EQ(inner.entries[0].caption, "提示");
            EXPECT_EQ(inner.entries[1].kind, "error");
            EXPECT_EQ(inner.entries[2].kind, "question");
            EXPECT_EQ(inner.entries[3].caption, "Orvandel");
        }
        ShowInfoMessage("after");
        EXPECT_EQ(outer.texts(), QStringList({"after"}));
    }
    EXPECT_EQ(&MessageBoxes::current(), &real);
}

TEST(ProcessExit, ReplacementReceivesTheCode)
{
    test::ExitRecorder exits;
    ExitProcess(0);
    ExitProcess(3);
    EXPECT_EQ(exits.codes, (std::vector<int>{0, 3}));
}

TEST(Clock, FakeIsTheClockOfTheProcessWhileItLives)
{
    const Clock& system = Clock::current();
    {
        test::FakeClock fake(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
        EXPECT_EQ(Clock::current().now(), QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
        fake.advance(1500);
        EXPECT_EQ(Clock::current().now().time(), QTime(9, 0, 1, 500));
    }
    EXPECT_EQ(&Clock::current(), &system);
    EXPECT_LE(qAbs(Clock::current().now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstGoes)
{
    QTemporaryDir dir;
    {
        InstanceLock first(dir.path());
        EXPECT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire()); // a holder asking again still holds it
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("Orvandel")));
    InstanceLock later(dir.path());
    EXPECT_TRUE(later.acquire());
}
