/*
 * Tests the logging layer: the one-line text format of a log entry, a size-capped log file that
 * rotates into numbered older files, the folder chosen for logs from XDG_STATE_HOME, and a sink
 * that routes Qt messages into that file. The rotation tests trace exact file contents, so the
 * ten-byte lines built here decide which lines land in which file. Other tests check the
 * owner-only modes, symlink refusal, failure on an unwritable path and a rename done by another
 * process. The sink test also checks that Qt's debug setting and message routing come back once
 * the sink is destroyed.
 */
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvandel::platform;

namespace {

// Category for the sink test: the sink turns its debug output off while it lives, and Qt's default
// turns it back on afterwards.
Q_LOGGING_CATEGORY(lcTest, "orvandel.test")

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    // lstat reports a symlink's own mode rather than its target's, and only the permission bits
    // are kept; a missing path gives 0, which matches none of the expected modes.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

QByteArray numberedLine(int n)
{
    return QByteArray("line ") + QByteArray::number(n).rightJustified(4, '0') + '\n'; // 10 bytes
}

} // namespace

// One formatting case: name becomes the test's suffix, and expected is the exact bytes the
// formatter must return, newline included.
struct LineCase
{
    const char* name;
    QtMsgType type;
    const char* category;
    QString message;
    QByteArray expected;
};

class LogLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(LogLine, CarriesDateMillisecondsLevelAndCategoryOnOneLine)
{
    const LineCase& c = GetParam();
    // Seven milliseconds shows that the fraction is padded to three digits.
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 31, 5, 7));
    EXPECT_EQ(FormatLogLine(c.type, c.category, c.message, when), c.expected);
}

// The last two rows cover a null category, printed as "default", and an embedded newline, which is
// written as a backslash and n so that an entry never spans two lines.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLine,
    testing::Values(LineCase{"Debug", QtDebugMsg, "orvandel.protocol", "f=4 done",
                             "2026-12-13 14:31:05.007 debug orvandel.protocol: f=4 done\n"},
                    LineCase{"Info", QtInfoMsg, "orvandel.session", "已登录",
                             "2026-12-13 14:31:05.007 info orvandel.session: 已登录\n"},
                    LineCase{"Warning", QtWarningMsg, "orvandel.alerts", "dropped",
                             "2026-12-13 14:31:05.007 warning orvandel.alerts: dropped\n"},
                    LineCase{"Critical", QtCriticalMsg, "orvandel.app", "ending",
                             "2026-12-13 14:31:05.007 critical orvandel.app: ending\n"},
                    LineCase{"NoCategory", QtWarningMsg, nullptr, "x",
                             "2026-12-13 14:31:05.007 warning default: x\n"},
                    LineCase{"LineBreaksStayInTheEntry", QtWarningMsg, "orvandel.stats", "a\nb",
                             "2026-12-13 14:31:05.007 warning orvandel.stats: a\\nb\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(RotatingLogFile, NeverExceedsItsLimitAndKeepsTheSetNumberOfOldFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.log");
    RotatingLogFile log(path, {.maxBytes = 35, .keptFiles = 2});
    for (int n = 0; n < 20; ++n)
        ASSERT_TRUE(log.append(numberedLine(n)));

    // Three lines of ten bytes fit under 35; the fourth begins a new file.
    EXPECT_EQ(readFile(path), numberedLine(18) + numberedLine(19));
    EXPECT_EQ(readFile(path + ".1"), numberedLine(15) + numberedLine(16) + numberedLine(17));
    EXPECT_EQ(readFile(path + ".2"), numberedLine(12) + numberedLine(13) + numberedLine(14));
    EXPECT_FALSE(QFile::exists(path + ".3"));
    // Three entries in all proves that no older file or leftover temporary file stays in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(RotatingLogFile, ALineLongerThanTheLimitIsStillWrittenToAFileOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.log");
    // The first line takes 10 of 15 bytes; adding 40 more would pass the cap, so the file rotates
    // first and the long line then fills the new file alone, past the cap.
    RotatingLogFile log(path, {.maxBytes = 15, .keptFiles = 1});
    ASSERT_TRUE(log.append(numberedLine(1)));
    const QByteArray longLine(40, 'x');
    ASSERT_TRUE(log.append(longLine));
    EXPECT_EQ(readFile(path), longLine);
    EXPECT_EQ(readFile(path + ".1"), numberedLine(1));
}

TEST(RotatingLogFile, FileAndTheFoldersItCreatesAreTheOwnersOnly)
{
    QTemporaryDir dir;
    // A zero umask means the modes checked below come from the log code itself and not from a mask
    // that happens to hide group and other bits.
    const mode_t previousMask = ::umask(0);
    const QString path = dir.filePath("state/orvandel/orvandel.log");
    {
        RotatingLogFile log(path, {.maxBytes = 15, .keptFiles = 1});
        EXPECT_TRUE(log.append(numberedLine(1)));
        EXPECT_TRUE(log.append(numberedLine(2))); // rotated: the new file is owner-only as well
    }
    ::umask(previousMask);
    // Every folder created along the path is owner-only, not just the last one.
    EXPECT_EQ(modeOf(dir.filePath("state")), 0700u);
    EXPECT_EQ(modeOf(dir.filePath("state/orvandel")), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path + ".1"), 0600u);
}

TEST(RotatingLogFile, AnExistingFileOpenToOthersIsMadeOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.log");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The file starts readable by group and others; opening it for append must narrow it to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    RotatingLogFile log(path);
    EXPECT_TRUE(log.append(numberedLine(1)));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(RotatingLogFile, ASymlinkAtThePathIsNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("theirs");
    file.close();
    const QString path = dir.filePath("orvandel.log");
    ASSERT_TRUE(QFile::link(target, path));
    RotatingLogFile log(path);
    // append refuses the symlink instead of writing through it, so the target keeps its bytes.
    EXPECT_FALSE(log.append(numberedLine(1)));
    EXPECT_EQ(readFile(target), "theirs");
}

TEST(RotatingLogFile, AnUnwritablePlaceFailsQuietly)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder can never be created beneath a regular file, so every append returns false instead
    // of raising an error.
    RotatingLogFile log(dir.filePath("blocker/orvandel/orvandel.log"));
    EXPECT_FALSE(log.append(numberedLine(1)));
    EXPECT_FALSE(log.append(numberedLine(2)));
}

TEST(RotatingLogFile, FollowsARotationMadeByAnotherCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.log");
    // The 1000-byte cap keeps this object from rotating on its own, so only the outside rename
    // splits the lines.
    RotatingLogFile log(path, {.maxBytes = 1000, .keptFiles = 3});
    ASSERT_TRUE(log.append(numberedLine(1)));
    // Another copy of the program rotated the file under this one's feet.
    ASSERT_TRUE(QFile::rename(path, path + ".1"));
    // The second line must land in a new file at the path, not be added through the handle still
    // open on the renamed file.
    ASSERT_TRUE(log.append(numberedLine(2)));
    EXPECT_EQ(readFile(path), numberedLine(2));
    EXPECT_EQ(readFile(path + ".1"), numberedLine(1));
}

struct FolderCase
{
    const char* name;
    // A null pointer here leaves the variable unset, which differs from the empty-string case.
    const char* stateHome; // nullptr: unset
    QString expected;
};

class LogFolderCase : public testing::TestWithParam<FolderCase>
{
};

TEST_P(LogFolderCase, FollowsTheStateFolderConvention)
{
    const FolderCase& c = GetParam();
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // Whether the variable was set is kept apart from its value, since an empty value and an unset
    // variable lead to different results when restored.
    const bool hadValue = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    if (c.stateHome)
        qputenv("XDG_STATE_HOME", c.stateHome);
    else
        qunsetenv("XDG_STATE_HOME");
    const QString folder = LogFolder();
    // Restored before the check, so a failing expectation cannot leave the variable changed for
    // later tests.
    if (hadValue)
        qputenv("XDG_STATE_HOME", saved);
    else
        qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(folder, c.expected);
}

// An empty or relative XDG_STATE_HOME is treated like an unset one, and the folder falls back to
// .local/state under the home directory.
INSTANTIATE_TEST_SUITE_P(
    StateHome, LogFolderCase,
    testing::Values(FolderCase{"Set", "/var/tmp/state", "/var/tmp/state/orvandel"},
                    FolderCase{"Unset", nullptr, QDir::homePath() + "/.local/state/orvandel"},
                    FolderCase{"Empty", "", QDir::homePath() + "/.local/state/orvandel"},
                    FolderCase{"RelativeIsIgnored", "state", QDir::homePath() + "/.local/state/orvandel"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(LogSink, WritesMessagesToTheFileWithDebugOffUntilTheRulesTurnItOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvandel.log");
    {
        // Standard error is off, so the file is the only output being checked.
        LogSink sink({.standardError = false, .filePath = path, .fileLimits = {}});
        qCWarning(lcTest) << "request failed:"
                          << "connect";
        qCDebug(lcTest) << "each datagram";
        // Debug output is off while the sink lives, so the debug line above must not reach the
        // file.
        EXPECT_FALSE(lcTest().isDebugEnabled());
    }
    // Gone with the sink: later messages do not reach the file, and debug is back to Qt's default.
    qCWarning(lcTest) << "after";
    EXPECT_TRUE(lcTest().isDebugEnabled());

    const QString text = QString::fromUtf8(readFile(path));
    // The pattern is anchored at both ends, so the file must hold exactly this one warning line;
    // the debug line and the later warning both fail it. The streamed message parts are joined
    // with one space.
    const QRegularExpression line(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} warning orvandel\.test: request failed: connect\n$)");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}
