/*
 * Tests the statistics window's spreadsheet exports end to end, and the export helpers on their
 * own. The fixture points XDG_CACHE_HOME at a fresh folder and records the desktop, then adds a
 * statistics environment whose transport answers requests from scripted JSON. Clicking a button
 * waits for those replies before the test goes on, and the tests then inspect the export folder's
 * files, the desktop's opened URLs and the messages shown. The helper tests cover writer errors,
 * the cell length limit, number detection and free file names.
 */
#include "stats/GridModel.h"
#include "stats/SpreadsheetExport.h"
#include "stats/StatisticsWindow.h"

#include "StatisticsEnvironment.h"
#include "testing/AwaitReplies.h"
#include "testing/Controls.h"
#include "testing/DesktopRecorder.h"
#include "testing/LogCapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::stats;
using orvandel::protocol::RequestCode;
using orvandel::test::Control;

namespace {

// Builds a reply with the given count of identical records joined by commas, all naming one
// variety. A count of 0 gives an empty data array.
QByteArray DailyReply(int records, const QByteArray& name = "纯碱")
{
    QByteArray rows;
    for (int i = 0; i < records; ++i)
        rows += QByteArray(i ? "," : "") + R"({"pname":")" + name +
                R"(","p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"})";
    return R"({"zt":0,"data":[)" + rows + "]}";
}

// A fresh cache folder for the exports and a recorded desktop, in place before the window is.
struct ExportDestination
{
    QTemporaryDir cache;
    // Points the cache location at the temporary folder for as long as the fixture lives.
    test::ScopedEnv cacheHome{"XDG_CACHE_HOME", QFile::encodeName(cache.path())};
    test::DesktopRecorder desktop;
};

// A statistics window whose exports go to a fresh cache folder and whose desktop is recorded.
struct ExportTest : ::testing::Test, ExportDestination, test::StatisticsEnvironment
{

    // The export folder sits two levels below the cache folder, and the symlink tests replace
    // either level.
    QString folder() const { return cache.path() + QStringLiteral("/orvandel/exports"); }
    QStringList exported() const
    {
        // Hidden files are listed too, so a leftover temporary file would make the list non-empty.
        // Names come back sorted.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    void queryDaily(int records)
    {
        // The reply is registered before the click, so the query the button starts receives it.
        transport.answer(RequestCode::DailyRanking, DailyReply(records));
        click("btn_tongji");
    }
    // Clicks the button and lets the replies of what it asked come back.
    void click(const char* button)
    {
        Control<QPushButton>(window, button)->click();
        // Waiting here means each step's results are in place before the next click or check.
        test::AwaitReplies(transport);
    }
};

} // namespace

TEST_F(ExportTest, FewerThanThreeRowsIsNoData)
{
    // In the start state the board has only a header and one empty row, and one record likewise
    // leaves fewer than three rows. So every export shows the same no-data message and writes
    // nothing.
    click("day_export"); // the start state: header and one empty row
    queryDaily(1);
    click("day_export");
    click("day_export_s");
    ASSERT_EQ(boxes.entries.size(), 3);
    for (const auto& entry : boxes.entries) {
        EXPECT_EQ(entry.kind, QStringLiteral("plain"));
        EXPECT_EQ(entry.caption, QStringLiteral("Orvandel"));
        EXPECT_EQ(entry.text, QStringLiteral("表中无数据"));
    }
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(ExportTest, WritesANewFileEachTimeAndHandsItToTheDesktop)
{
    // Two records give three rows, the fewest an export accepts.
    queryDaily(2);
    click("day_export");
    // The first export used the picker's starting date, which gives 2026-12-10 in the name. The
    // next two share 2026-12-08, so the third gets " (2)" added to stay free.
    Control<QDateEdit>(window, "dtp1")
        ->setDate(QDate(2026, 12, 8)); // the title takes the date at export time
    click("day_export");
    click("day_export");
    EXPECT_TRUE(boxes.entries.isEmpty());
    // Sorting by name puts the " (2)" file first.
    EXPECT_EQ(exported(),
              (QStringList{"Orvandel 2026-12-08净单量统计 (2).xlsx", "Orvandel 2026-12-08净单量统计.xlsx",
                           "Orvandel 2026-12-10净单量统计.xlsx"}));
    ASSERT_EQ(desktop.opened.size(), 3);
    // The third URL handed over is the renamed file.
    EXPECT_EQ(
        desktop.opened[2],
        QUrl::fromLocalFile(folder() + QStringLiteral("/Orvandel 2026-12-08净单量统计 (2).xlsx")).toString());
    // Reads the first two bytes. A file that cannot be opened gives an empty array and fails the
    // check.
    const QByteArray start = [&] {
        QFile file(folder() + QStringLiteral("/Orvandel 2026-12-10净单量统计.xlsx"));
        return file.open(QIODevice::ReadOnly) ? file.read(2) : QByteArray();
    }();
    EXPECT_EQ(start, "PK"); // a zip container, as every .xlsx
}

TEST_F(ExportTest, SingleVarietyTitleTakesTheComboText)
{
    transport.answer(RequestCode::VarietyDays,
                     R"({"zt":0,"data":[{"date":"2026-12-09","p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"},)"
                     R"({"date":"2026-12-10","p":"2030,2000","z":"10,2,3,1","s":"5,1,1,0"}]})");
    // The query runs for one variety, but the combo text changes before export, and the file name
    // uses the later text.
    Control<QComboBox>(window, "cbb_kindlist")->setEditText(QStringLiteral("玻璃"));
    click("btn_tongji_s");
    Control<QComboBox>(window, "cbb_kindlist")->setEditText(QStringLiteral("纯碱"));
    click("day_export_s");
    EXPECT_EQ(exported(), QStringList{"Orvandel 纯碱23日净单量统计.xlsx"});
}

TEST_F(ExportTest, NoProgramForSpreadsheetsShowsWhereTheFileIs)
{
    // The recorded desktop refuses to open the file. The export keeps the file and shows its full
    // path instead.
    desktop.accepts = false;
    queryDaily(3);
    click("day_export");
    const QString path = folder() + QStringLiteral("/Orvandel 2026-12-10净单量统计.xlsx");
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("plain"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("可能未安装excel!\n") + path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ExportTest, TooLongACellIsCutAndTheRestExported)
{
    // Each of the three names is 40000 characters, over the cell limit. The export cuts them and
    // finishes without a message.
    transport.answer(RequestCode::DailyRanking, DailyReply(3, QByteArray(40000, 'x')));
    click("btn_tongji");
    click("day_export");
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.entries.value(0).text.toStdString();
    EXPECT_EQ(exported(), QStringList{"Orvandel 2026-12-10净单量统计.xlsx"});
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(ExportTest, FileSizeLimitFailsTheWriteAndLeavesNothing)
{
    // Forty records are queried so the write runs into the size limit set in the child.
    queryDaily(40);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The limit and what it does to the process stay in a child of the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // RLIMIT_FSIZE caps any file the child writes at 2048 bytes. The test requires the child
        // to exit normally, so reaching the cap must show up as a reported write error, not end
        // the process.
        const rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        click("day_export");
        const QByteArray shown = boxes.entries.isEmpty() ? QByteArray() : boxes.entries[0].text.toUtf8();
        // The message goes to the parent through the pipe. The exit code is 0 only when all of it
        // was written and nothing went to the desktop.
        const bool written =
            ::write(pipe[1], shown.constData(), static_cast<size_t>(shown.size())) == shown.size();
        ::_exit(written && desktop.opened.isEmpty() ? 0 : 1);
    }
    ::close(pipe[1]);
    QByteArray shown;
    char buffer[4096];
    // Reading stops at end of file, which comes once the child exits and its write end is closed.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no message, or the file handed to the desktop";
    const QString message = QString::fromUtf8(shown);
    EXPECT_TRUE(message.startsWith(QStringLiteral("出现错误"))) << shown.toStdString();
    EXPECT_GT(message.size(), QStringLiteral("出现错误").size()) << "the reason follows";
    // The child's file system changes are visible to the parent, so an export folder without files
    // shows that no partial workbook was left.
    EXPECT_EQ(exported(), QStringList()) << "no partial file is left";
}

// A symlink in place of a folder of the export would send the workbook wherever it points.
struct SymlinkCase
{
    const char* name;
    const char* link; // below the cache folder
    bool toFolder;    // or to nothing
};

class SymlinkedExportFolder : public ExportTest, public ::testing::WithParamInterface<SymlinkCase>
{
};

TEST_P(SymlinkedExportFolder, IsRefusedAsAFolderThatIsAFile)
{
    const SymlinkCase& c = GetParam();
    QTemporaryDir elsewhere;
    // Makes the link's parent folder. For the plain "orvandel" link this is the cache folder
    // itself.
    ASSERT_TRUE(QDir(cache.path()).mkpath(QFileInfo(QString::fromLatin1(c.link)).path()));
    // The link points either at an existing folder or at a path that does not exist.
    const QString target = c.toFolder ? elsewhere.path() : elsewhere.path() + QStringLiteral("/none");
    ASSERT_TRUE(QFile::link(target, cache.path() + QLatin1Char('/') + QLatin1String(c.link)));
    queryDaily(3);
    click("day_export");
    ASSERT_EQ(boxes.entries.size(), 1);
    // The message names the export folder, and in every case the link's target must stay empty.
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("出现错误无法建立文件夹 ") + folder());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, SymlinkedExportFolder,
                         ::testing::Values(SymlinkCase{"ExportsToAFolder", "orvandel/exports", true},
                                           SymlinkCase{"OrvandelToAFolder", "orvandel", true},
                                           SymlinkCase{"ExportsToNothing", "orvandel/exports", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, UnwritableFolderSaysWhyAndLeavesNothing)
{
    // The cache folder is a file: no export folder can be made in it.
    QFile blocker(cache.path() + QStringLiteral("/orvandel"));
    // An empty file with the first folder level's name makes that level impossible to create.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    queryDaily(3);
    click("day_export");
    ASSERT_EQ(boxes.entries.size(), 1);
    // The message starts with the error prefix and carries a reason after it.
    EXPECT_TRUE(boxes.entries[0].text.startsWith(QStringLiteral("出现错误")));
    EXPECT_GT(boxes.entries[0].text.size(), QStringLiteral("出现错误").size());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(SpreadsheetExport, WriterErrorIsReported)
{
    QTemporaryDir dir;
    ExportTable table{QStringLiteral("t"), {{{"a"}, {"b"}}, {{"1", 1}, {"2", 2}}}, {100, 100}};
    QString error;
    // A path under missing folders fails and fills the error text. The same table then writes
    // where the folder exists.
    EXPECT_FALSE(WriteWorkbook(dir.path() + QStringLiteral("/missing/folder/x.xlsx"), table, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(WriteWorkbook(dir.path() + QStringLiteral("/x.xlsx"), table, &error));
}

TEST(SpreadsheetExport, TextsBeyondTheCellLimitAreCutAndLogged)
{
    QTemporaryDir dir;
    const QString longTitle(kMostCellCharacters + 10, QLatin1Char('t'));
    const QString longCell(40000, QLatin1Char('x'));
    ExportTable table{longTitle, {{{"a"}, {"b"}}, {{longCell}, {"2", 2}}}, {100, 100}};
    test::LogCapture log;
    QString error;
    EXPECT_TRUE(WriteWorkbook(dir.path() + QStringLiteral("/x.xlsx"), table, &error)) << error.toStdString();
    // Rows count from 1 with the title as row 1, so the long title is reported at row 1. The long
    // data cell sits below the header row and is reported at row 3. Both are cut to 32767
    // characters.
    EXPECT_EQ(
        log.linesOf("orvandel.stats"),
        QStringList({QStringLiteral("warning orvandel.stats: export: the text of row 1, column 1 has 32777 "
                                    "characters, cut to 32767"),
                     QStringLiteral("warning orvandel.stats: export: the text of row 3, column 1 has 40000 "
                                    "characters, cut to 32767")}));
}

TEST(SpreadsheetExport, FitCell)
{
    // The emoji takes two UTF-16 units, a surrogate pair.
    const QString pair = QString::fromUtf8("😀"); // two UTF-16 halves
    const int most = kMostCellCharacters;
    const struct
    {
        const char* name;
        QString text;
        qsizetype kept;
    } cases[] = {
        {"at the limit", QString(most, QLatin1Char('a')), most},
        {"one over", QString(most + 1, QLatin1Char('a')), most},
        {"far over", QString(100000, QLatin1Char('a')), most},
        {"a pair across the limit", QString(most - 1, QLatin1Char('a')) + pair + QLatin1Char('b'), most - 1},
        {"a pair ending at the limit", QString(most - 2, QLatin1Char('a')) + pair + QLatin1Char('b'), most},
        {"empty", QString(), 0},
    };
    // A cut never splits a surrogate pair. With most - 1 letters the pair would straddle the limit
    // and is dropped whole, leaving most - 1 units. With most - 2 letters the pair ends exactly at
    // the limit and is kept.
    for (const auto& c : cases)
        EXPECT_EQ(FitCell(c.text), c.text.left(c.kept)) << c.name;
}

TEST(SpreadsheetExport, NumberTexts)
{
    const struct
    {
        const char* text;
        bool number;
    } cases[] = {
        {"2000", true},
        {"-1.48", true},
        {"0.00", true},
        {"1.50", true},
        {"-7", true},
        {"", false},
        {"纯碱", false},
        {"2026-12-09", false},
        {"1.", false},
        {".5", false},
        {"1e5", false},
        {"+3", false},
        {"1,000", false},
        {"123456789012345", true},
        {"1234567890123456", false},
        {"仓位:5%", false},
    };
    // A number text is an optional minus sign, then digits, then optionally a point followed by
    // digits. A plus sign, an exponent, a grouping comma, or a bare leading or trailing point is
    // refused. Fifteen digits are accepted, but the 16-digit text is not.
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(SpreadsheetExport, FreeNames)
{
    QTemporaryDir dir;
    // Each slash and colon becomes an underscore.
    EXPECT_EQ(FreeExportPath(dir.path(), QStringLiteral("a/b:c")),
              dir.path() + QStringLiteral("/a_b_c.xlsx"));
    // A ".." name gains a leading underscore, and ".xlsx" is appended after it.
    EXPECT_EQ(FreeExportPath(dir.path(), QStringLiteral("..")), dir.path() + QStringLiteral("/_...xlsx"));
    QFile taken(dir.path() + QStringLiteral("/t.xlsx"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    // Once t.xlsx exists, the next free name adds " (2)".
    EXPECT_EQ(FreeExportPath(dir.path(), QStringLiteral("t")), dir.path() + QStringLiteral("/t (2).xlsx"));
}

TEST_F(ExportTest, TheReviewExportsItsSignalsUnderTheReviewedDate)
{
    // Only long-short signals come back, and the three other signal kinds answer with empty data.
    transport.answer(
        RequestCode::LongShortSignals,
        R"({"zt":0,"data":[{"t":"2026-12-10 09:15:00","pname":"玻璃","dk":"1","score":"72","type":"0"},)"
        R"({"t":"2026-12-10 09:30:00","pname":"纯碱","dk":"0","score":"30","type":"0"}]})");
    for (const RequestCode code :
         {RequestCode::TurningPointSignals, RequestCode::NeedleSignals, RequestCode::BreakoutSignals})
        transport.answer(code, R"({"zt":0,"data":[]})");
    // No chart answers: the signals are listed, marked as not measured.
    transport.holdReplies();
    // Replies are held, so the review is still running when the export is tried.
    Control<QPushButton>(window, "btn_fupan")->click();
    // While the review runs there is nothing to export yet.
    click("fupan_export");
    EXPECT_TRUE(exported().isEmpty());
    transport.releaseReplies();
    // Waits until the window has finished its work after the replies are released.
    test::AwaitIdle(window);

    // The title names the date reviewed, not the one the picker shows by now.
    Control<QDateEdit>(window, "dtp7")->setDate(QDate(2026, 12, 8));
    click("fupan_export");
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();
    // Only one file exists, so the export tried during the review wrote nothing.
    EXPECT_EQ(exported(), QStringList{"Orvandel 2026-12-10信号复盘.xlsx"});
    ASSERT_EQ(desktop.opened.size(), 1);
}
