/*
 * Tests the platform layer: the owner-only INI settings file (modes, symlinks, failures, format
 * and rapid rewrites), service endpoints from environment variables, choice of Qt display
 * platform, opening web addresses, message boxes and their owner window, Qt's translated texts,
 * process exit, the clock, the single-instance lock and core dump suppression. Recorders and fakes
 * from the testing headers stand in for the process-wide object while they live; the message box,
 * clock and settings tests show the previous object is current again once they go out of scope.
 * File checks use lstat-based modes and full folder listings, so a link left in place or a stray
 * temporary file fails the test.
 */
#include "platform/Clock.h"
#include "platform/CoreDumps.h"
#include "platform/DisplayPlatform.h"
#include "platform/Endpoints.h"
#include "platform/FileVersion.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessExit.h"
#include "platform/QtTranslation.h"
#include "platform/SettingsFile.h"
#include "platform/VolumeSerial.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/CaseNames.h"
#include "testing/DesktopRecorder.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::platform;

TEST(SettingsFile, MissingValuesReadEmptyAndWrittenValuesRoundTrip)
{
    // The temporary settings object becomes the process-wide settings file for its lifetime, which
    // the pointer check below confirms.
    test::TemporarySettings settings;
    SettingsFile& storage = SettingsFile::current();
    EXPECT_EQ(&storage, &settings);
    EXPECT_EQ(storage.read("phone"), QString());
    storage.write("phone", "13800000000");
    storage.write("psw", "密码/=x y");
    EXPECT_EQ(storage.read("phone"), "13800000000");
    EXPECT_EQ(storage.read("psw"), "密码/=x y");
    // Another reader of the same file sees the same values.
    EXPECT_EQ(IniSettingsFile(settings.path()).read("psw"), "密码/=x y");
    // Writing an empty value makes the key read back as empty, the same as a key that was never
    // written.
    storage.write("phone", "");
    EXPECT_EQ(storage.read("phone"), QString());
}

TEST(SettingsFile, FileIsReadableByItsOwnerOnly)
{
    test::TemporarySettings settings;
    settings.write("psw", "secret");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(settings.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Still owner-only after the file has been rewritten.
    settings.write("psw", "other");
    ASSERT_EQ(::stat(QFile::encodeName(settings.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SettingsFile, UnwritableLocationDropsWritesAndReadsEmpty)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // mkpath creates a folder at the name the settings file would use.
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder/orvandel.ini"));
    struct Case
    {
        const char* name;
        QString path;
    } cases[] = {
        // A path below a regular file can never be created.
        {"below a regular file", blocker + "/orvandel/orvandel.ini"},
        {"a folder in place of the file", dir.filePath("folder/orvandel.ini")},
    };
    // In both cases the write is dropped and the read returns empty rather than the value just
    // written.
    for (const Case& c : cases) {
        IniSettingsFile settings(c.path);
        settings.write("phone", "1");
        EXPECT_EQ(settings.read("phone"), QString()) << c.name;
    }
    // The folder in the file's place must survive as a folder, with nothing new beside it; Hidden
    // includes dot-files in the listing.
    EXPECT_TRUE(QFileInfo(dir.filePath("folder/orvandel.ini")).isDir());
    EXPECT_EQ(QDir(dir.filePath("folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"orvandel.ini"}));
}

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Unlike the mode helpers that mask to 0777, this one returns the type bits too, so callers
    // can test S_ISREG; a missing path gives 0, which fails that test.
    return info.st_mode;
}

std::string contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// An ASSERT in a void helper returns only from the helper, so a failure here is recorded while the
// calling test carries on.
void putFile(const QString& path, const QByteArray& contents, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    // chmod after writing sets the exact mode whatever the umask is.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

namespace {

struct SymlinkCase
{
    const char* name;
    bool targetExists;
};

// Both a link to an existing file and a dangling link must be replaced.
std::vector<SymlinkCase> SymlinkAtTheSettingsPathRows()
{
    return {
        {"symlink to a file elsewhere", true},
        {"symlink to a missing file", false},
    };
}

class SymlinkAtTheSettingsPath : public ::testing::TestWithParam<SymlinkCase>
{
};

} // namespace

TEST_P(SymlinkAtTheSettingsPath, IsReplacedAndItsTargetLeftAlone)
{
    const SymlinkCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("orvandel"));
    const QString path = dir.filePath("orvandel/orvandel.ini");
    const QString elsewhere = dir.filePath("elsewhere.txt");
    if (c.targetExists)
        putFile(elsewhere, "someone else's file\n", 0644);
    // The settings path is a symlink before any settings object exists.
    ASSERT_TRUE(QFile::link(elsewhere, path));

    // The two writes must replace the link with a regular file of the settings code's own.
    IniSettingsFile settings(path);
    settings.write("phone", "13800000000");
    settings.write("psw", "secret");

    if (c.targetExists) {
        // The target keeps both its contents and its 0644 mode.
        EXPECT_EQ(contentsOf(elsewhere), "someone else's file\n");
        EXPECT_EQ(modeOf(elsewhere) & 0777, 0644u);
    } else {
        // A dangling link must not cause its target to be created.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
    EXPECT_TRUE(S_ISREG(modeOf(path)));
    EXPECT_EQ(modeOf(path) & 0777, 0600u);
    EXPECT_EQ(settings.read("phone"), "13800000000");
    EXPECT_EQ(settings.read("psw"), "secret");
    // Nothing is left behind next to the file.
    EXPECT_EQ(
        QDir(dir.filePath("orvandel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"orvandel.ini"}));
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SymlinkAtTheSettingsPath,
                         ::testing::ValuesIn(SymlinkAtTheSettingsPathRows()), orvandel::test::CaseName());

TEST(SettingsFile, ValuesBehindASymlinkAreNotRead)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere.ini");
    // The planted contents use the same layout as the file in the format test below, and the
    // direct read proves they are readable.
    putFile(elsewhere, "[Software]\norvandel\\psw=planted\n", 0600);
    ASSERT_EQ(IniSettingsFile(elsewhere).read("psw"), "planted");
    const QString path = dir.filePath("orvandel.ini");
    ASSERT_TRUE(QFile::link(elsewhere, path));
    // Through the symlink the same key reads empty, so values are taken only from a regular file
    // at the path.
    EXPECT_EQ(IniSettingsFile(path).read("psw"), QString());
}

TEST(SettingsFile, FoldersItCreatesAreOwnerOnlyAndOthersKeepTheirMode)
{
    QTemporaryDir dir;
    // Giving the existing parent an unusual mode shows that the settings code leaves folders it
    // did not create alone.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0751), 0);
    IniSettingsFile settings(dir.filePath("config/orvandel/orvandel.ini"));
    settings.write("phone", "1");
    EXPECT_EQ(modeOf(dir.path()) & 0777, 0751u);
    EXPECT_EQ(modeOf(dir.filePath("config")) & 0777, 0700u);
    EXPECT_EQ(modeOf(dir.filePath("config/orvandel")) & 0777, 0700u);
    EXPECT_EQ(settings.read("phone"), "1");

    // A folder that is already there stays as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("config/orvandel")).constData(), 0755), 0);
    settings.write("phone", "2");
    // The folder keeps the 0755 set by hand, so modes are only set on folders the code creates.
    EXPECT_EQ(modeOf(dir.filePath("config/orvandel")) & 0777, 0755u);
    EXPECT_EQ(settings.read("phone"), "2");
}

TEST(SettingsFile, ExistingFileKeepsItsFormatAndOtherValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.ini");
    putFile(path, "[Software]\norvandel\\phone=13800000000\norvandel\\psw=old\n", 0600);
    IniSettingsFile settings(path);
    EXPECT_EQ(settings.read("phone"), "13800000000");
    settings.write("psw", "new");
    // Apart from the changed value, the file comes back byte for byte: the section, key order and
    // other values are kept.
    EXPECT_EQ(contentsOf(path), "[Software]\norvandel\\phone=13800000000\norvandel\\psw=new\n");
}

TEST(SettingsFile, RewritesInQuickSuccessionAreReadBack)
{
    test::TemporarySettings settings;
    settings.write("psw", "kept");
    for (int i = 0; i < 100; ++i) {
        // Every value is one digit, so each rewrite leaves the file the same size; only the
        // modification time tells the versions apart. The next test depends on this.
        const QString value = QString::number(i % 10);
        settings.write("phone", value);
        ASSERT_EQ(settings.read("phone"), value) << "write " << i;
    }
    EXPECT_EQ(settings.read("psw"), "kept");
}

// QSettings keeps the files it has read in memory and takes a file of unchanged size and
// modification time (to the millisecond) for an unchanged one, so every rewrite must leave a later
// time than the file it replaces, even when that file's time is ahead of the clock.
TEST(SettingsFile, RewriteIsNewerThanTheFileItReplaces)
{
    test::TemporarySettings settings;
    settings.write("phone", "1");
    const QByteArray native = QFile::encodeName(settings.path());
    // The access time is left alone, and the modification time is set an hour past now plus half a
    // second; the read below then caches the file as QSettings saw it at that time.
    const timespec ahead[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), ahead, 0), 0);
    ASSERT_EQ(settings.read("phone"), "1");

    settings.write("phone", "2");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(native.constData(), &info), 0);
    const timespec& now = info.st_mtim;
    // The comparison works in milliseconds, the precision QSettings uses. With a stamp of S plus
    // 0.500 s, a rewrite stamped S plus 0.5004 s still counts as unchanged, while S plus 0.501 s
    // or any later second passes.
    EXPECT_TRUE(now.tv_sec > ahead[1].tv_sec ||
                (now.tv_sec == ahead[1].tv_sec && now.tv_nsec / 1'000'000 > ahead[1].tv_nsec / 1'000'000));
    EXPECT_EQ(settings.read("phone"), "2");
}

TEST(SettingsFile, UserFileIsInTheConfigurationFolder)
{
    EXPECT_TRUE(UserSettingsPath().endsWith("/orvandel/orvandel.ini"));
}

TEST(Endpoints, DefaultsAndOverrides)
{
    // Variables set to an empty value must fall back to the defaults like unset ones, and a signal
    // port that is not a number falls back as well.
    test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "");
    test::ScopedEnv port("ORVANDEL_SERVICE_PORT", "");
    test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL", "");
    test::ScopedEnv picture0("ORVANDEL_PICTURE_PORT", "");
    test::ScopedEnv heartbeat0("ORVANDEL_HEARTBEAT_PORT", "");
    test::ScopedEnv signal("ORVANDEL_SIGNAL_PORT", "not-a-port");
    Endpoints e = endpoints();
    EXPECT_EQ(e.serviceHost, kDefaultServiceHost);
    EXPECT_EQ(e.servicePort, 29999);
    EXPECT_EQ(e.picturePort, 80);
    EXPECT_EQ(e.heartbeatPort, 29999);
    EXPECT_EQ(e.signalPort, 30000);
    EXPECT_EQ(MessageGatewayUrl(), kDefaultGatewayUrl);
    EXPECT_EQ(ServiceBaseUrl(), QString("http://%1:29999/QH").arg(kDefaultServiceHost));

    // These second objects override the same variables while both sets are alive.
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
    // The base URL is built from the overridden host and service port.
    EXPECT_EQ(ServiceBaseUrl(), "http://127.0.0.1:40001/QH");
    EXPECT_EQ(DataServiceHost(), "127.0.0.1");
    EXPECT_EQ(MessageGatewayUrl(), "http://127.0.0.1:40005/message/sendmessage");
}

TEST(DisplayPlatform, XWaylandIsPreferredInAWaylandSessionUnlessTheUserChose)
{
    struct Case
    {
        const char* situation;
        DisplayEnvironment environment;
        QByteArray asked; // empty: Qt's own choice
    };
    // The cases show XWayland is preferred, with Wayland as the fallback, only when a Wayland
    // session is detected, either from the socket name or from the session type, and an X display
    // exists. A platform named by the user or a -platform argument always leaves the choice to Qt.
    const Case cases[] = {
        {"a Wayland session with XWayland", {{}, false, ":0", "wayland-0", "wayland"}, "xcb;wayland"},
        {"the Wayland socket alone names the session", {{}, false, ":1", "wayland-1", ""}, "xcb;wayland"},
        {"a session type of wayland without the socket's name",
         {{}, false, ":0", "", "wayland"},
         "xcb;wayland"},
        {"Wayland without XWayland", {{}, false, "", "wayland-0", "wayland"}, ""},
        {"plain X11", {{}, false, ":0", "", "x11"}, ""},
        {"no display at all", {{}, false, "", "", ""}, ""},
        {"the user asked for Wayland", {"wayland", false, ":0", "wayland-0", "wayland"}, ""},
        {"the user asked for X11", {"xcb", false, ":0", "wayland-0", "wayland"}, ""},
        {"a -platform argument", {{}, true, ":0", "wayland-0", "wayland"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferredDisplayPlatform(c.environment), c.asked) << c.situation;
}

TEST(DisplayPlatform, TheChoiceIsMadeThroughTheEnvironment)
{
    test::ScopedEnv platform("QT_QPA_PLATFORM", "");
    test::ScopedEnv display("DISPLAY", ":5");
    test::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-5");
    test::ScopedEnv session("XDG_SESSION_TYPE", "wayland");
    const char* withArgument[] = {"orvandel", "-platform", "wayland"};
    // With a -platform argument the variable is left empty.
    ChooseDisplayPlatform(3, withArgument);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "");
    const char* plain[] = {"orvandel"};
    ChooseDisplayPlatform(1, plain);
    // Without the argument, the same Wayland session with an X display gets the preference written
    // to QT_QPA_PLATFORM.
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb;wayland");
}

TEST(FileVersion, IsTheProjectVersion)
{
    EXPECT_EQ(FileVersion(), "1.8.1.0");
}

TEST(VolumeSerial, IsStableWithinAMachine)
{
    // Two calls in one process must return the same value.
    EXPECT_EQ(VolumeSerialNumber(), VolumeSerialNumber());
}

TEST(WebAddress, OnlyHttpAndHttpsAreOpened)
{
    // The recorder stands in for the desktop while it lives and keeps the addresses that were
    // opened.
    test::DesktopRecorder desktop;
    struct Case
    {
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
    // The real message boxes are noted first so the test can check that they are current again
    // after both recorders go.
    MessageBoxes& real = MessageBoxes::current();
    {
        test::MessageRecorder outer;
        {
            test::MessageRecorder inner;
            // A false answer makes the yes/no question return false without showing anything.
            inner.answer = false;
            ShowInfoMessage(nullptr, "a");
            ShowErrorMessage(nullptr, "b");
            EXPECT_FALSE(AskYesNo(nullptr, "c"));
            ShowPlainMessage(nullptr, "Orvandel", "d");
            ASSERT_EQ(inner.entries.size(), 4);
            EXPECT_EQ(inner.entries[0].kind, "info");
            EXPECT_EQ(inner.entries[0].caption, "提示");
            EXPECT_EQ(inner.entries[1].kind, "error");
            EXPECT_EQ(inner.entries[2].kind, "question");
            EXPECT_EQ(inner.entries[3].caption, "Orvandel");
        }
        // With the inner recorder gone, messages go to the outer one again, and it holds only what
        // came after.
        ShowInfoMessage(nullptr, "after");
        EXPECT_EQ(outer.texts(), QStringList({"after"}));
    }
    EXPECT_EQ(&MessageBoxes::current(), &real);
}

TEST(MessageBoxes, BelongToTheOwnersWindowWhileItIsShown)
{
    QWidget main;
    auto* field = new QLabel(&main);
    main.show();
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation happens asynchronously, so the test waits until the other window is active before
    // checking which window owns a box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    EXPECT_EQ(MessageOwnerWindow(field), &main) << "a control's box goes to its window";
    EXPECT_EQ(MessageOwnerWindow(&main), &main);
    // A minimised or hidden window cannot show a box over it: the active window takes it.
    main.showMinimized();
    EXPECT_EQ(MessageOwnerWindow(field), &other);
    main.hide();
    EXPECT_EQ(MessageOwnerWindow(field), &other);
    EXPECT_EQ(MessageOwnerWindow(nullptr), &other);
    other.hide();
    // Hiding the last window also clears the active window asynchronously, so the test waits up to
    // five seconds for that.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 5000));
    EXPECT_EQ(MessageOwnerWindow(field), nullptr) << "with nothing shown, the box stands alone";
}

TEST(UiLanguage, QtsOwnTextsSpeakChineseWhateverTheSystemLocale)
{
    const QLocale before;
    // Each call builds a new box, so the button texts follow whatever translations are installed
    // at that moment.
    const auto okText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.button(QMessageBox::Ok)->text() + QLatin1Char('|') +
               box.button(QMessageBox::Cancel)->text();
    };
    const QString english = okText();
    {
        // The language object installs Qt's own translations and the locale for its scope; the
        // assertion's message names the package that supplies them.
        UiLanguage chinese(ChineseLocale());
        ASSERT_TRUE(chinese.qtTextsTranslated()) << "qt6-translations-l10n is not installed";
        EXPECT_EQ(okText(), QStringLiteral("确定|取消"));
        EXPECT_EQ(QLocale().standaloneMonthName(12), QStringLiteral("十二月"))
            << "the calendar's month names";
        EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    }
    // Once the language object is gone, the buttons show the earlier text again and the default
    // locale is the one saved at the start.
    EXPECT_EQ(okText(), english) << "undone with it";
    EXPECT_EQ(QLocale(), before);
}

TEST(ProcessExit, ReplacementReceivesTheCode)
{
    // The recorder takes each exit code instead of ending the process, so both calls return.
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
        // Advancing by 1500 ms moves the fake clock from 9:00:00 to 9:00:01.500.
        fake.advance(1500);
        EXPECT_EQ(Clock::current().now().time(), QTime(9, 0, 1, 500));
    }
    EXPECT_EQ(&Clock::current(), &system);
    // After the fake goes, the system clock is current again and within five seconds of Qt's
    // current time.
    EXPECT_LE(qAbs(Clock::current().now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstGoes)
{
    QTemporaryDir dir;
    {
        // Both lock objects use the same folder, so the second competes with the first.
        InstanceLock first(dir.path());
        EXPECT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire()); // a holder asking again still holds it
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.acquire());
    }
    // Once both holders are gone, no entry by that name is left in the folder, and a new holder
    // can acquire the lock.
    EXPECT_FALSE(QFile::exists(dir.filePath("Orvandel")));
    InstanceLock later(dir.path());
    EXPECT_TRUE(later.acquire());
}

// In a child process of its own, so that this test program stays dumpable for its sanitizer.
TEST(CoreDumps, AForbiddingProcessIsUndumpableAndItsCrashLeavesNoCore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder path is converted before the fork, so the child only uses the ready bytes.
    const QByteArray folder = dir.path().toLocal8Bit();
    // Where the child stopped, when it did not end by the signal.
    enum Step : int
    {
        // Exit codes start at 10 so that each step where the child stopped can be told apart in
        // the parent's message.
        LimitNotRaised = 10,
        Refused,
        StillDumpable,
        CoreLimitLeft,
        Returned
    };
    // The forbidding call changes process-wide state, so it runs in the child; the child ends with
    // _exit so the test framework's exit handlers do not run in the copy.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Core dumps allowed as far as the hard limit goes, as `prlimit --core=unlimited` would.
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        // The working folder becomes the temporary folder, so a core written to the working folder
        // would show up in the listing the parent checks.
        if (setrlimit(RLIMIT_CORE, &core) != 0 || chdir(folder.constData()) != 0)
            _exit(LimitNotRaised);
        if (!orvandel::platform::ForbidCoreDumps())
            _exit(Refused);
        // A result of 0 from PR_GET_DUMPABLE means the process can no longer be dumped.
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            _exit(StillDumpable);
        getrlimit(RLIMIT_CORE, &core);
        // Both the soft and the hard core limit must be zero, so the raised soft limit was lowered
        // and cannot be raised again.
        if (core.rlim_cur != 0 || core.rlim_max != 0)
            _exit(CoreLimitLeft);
        // A signal whose default action dumps core, with that default action.
        signal(SIGQUIT, SIG_DFL);
        // SIGQUIT's default action ends the process with a core dump, so reaching the next line
        // means the signal did not end the child.
        kill(getpid(), SIGQUIT);
        _exit(Returned);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // If the child exited instead of being killed by the signal, its exit code names the step
    // where it stopped.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped at step " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    // The status must show that no core was written, and the folder must hold no file.
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
