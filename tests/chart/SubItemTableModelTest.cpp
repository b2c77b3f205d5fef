/*
 * Checks how the chart's sub-item tables turn engine counts into texts, numbers, inks and
 * captions, and how the view lays them out and reads them back. Each test builds a main-force and
 * a retail SubItemTableModel, fills an engine SubItemTable with SetColumn, and passes it to
 * showColumns with the last slot reached and whether the totals arrived. Cells exist only after
 * resetCells, so most tests call it before showing counts. The retail model is given the main
 * model, and its inks are judged against the main model's column maxima rather than its own.
 */
#include "chart/SubItemTableModel.h"
#include "chart/SubItemTableView.h"

#include <QBrush>
#include <QHeaderView>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace orvandel;
using namespace orvandel::chart;
using engine::ChartKind;
using engine::kTotalColumn;
using engine::SubItemTable;

namespace {

using Ink = std::optional<QRgb>;
// No ink means the model returns no foreground role, so the view falls back to its own text
// colour.
const Ink kFont = std::nullopt;
const Ink kPlain = kCellPlain;
const Ink kRed = kCellBullish;
const Ink kGreen = kCellBearish;

using Counts = std::array<std::int64_t, 4>; // 多开, 多平, 空开, 空平

// Puts the four counts and their net into a slot column, as the engine fills it.
void SetColumn(SubItemTable& table, int column, const Counts& counts)
{
    // Rows 0 to 3 take the four counts in the order of the Counts comment.
    for (int row = 0; row < 4; ++row)
        table.value(row, column) = counts[static_cast<std::size_t>(row)];
    // Row 4 is the net: 多开 − 多平 − 空开 + 空平, so {10, 2, 5, 1} gives 10 − 2 − 5 + 1 = 4.
    table.value(4, column) = counts[0] - counts[1] - counts[2] + counts[3];
}

// The main-force and the retail model of one chart.
struct ChartTables
{
    // The retail model is handed the main model, which the inking tests below rely on; both
    // default to the fifteen-minute chart.
    explicit ChartTables(ChartKind kind = ChartKind::FifteenMinute)
        : main(kind, nullptr, nullptr), retail(kind, &main, nullptr)
    {
    }
    SubItemTableModel main;
    SubItemTableModel retail;
};

QVariant Shown(const SubItemTableModel& model, int row, int column, int role = Qt::DisplayRole)
{
    // Goes through data() as a view would, so the role handling is tested and not just the model's
    // helpers.
    return model.data(model.index(row, column), role);
}

// The ink as a view reads it: the foreground brush, or nothing for the table's font colour.
Ink InkOf(const SubItemTableModel& model, int row, int column)
{
    const QVariant brush = Shown(model, row, column, Qt::ForegroundRole);
    // An invalid variant means no foreground brush was set, which stands for kFont.
    if (!brush.isValid())
        return std::nullopt;
    return brush.value<QBrush>().color().rgb();
}

QString Caption(const SubItemTableModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal).toString();
}

} // namespace

// The rule as cases: the caption column and rows without cells are never inked, and the total
// column is always kPlain. A slot cell is inked only when its value equals a positive maximum:
// rows 0 and 3 take kRed, rows 1 and 2 take kGreen, and the net row keeps the font colour. Every
// other value is kPlain, including a value equal to a zero or negative maximum. The 空平 case uses
// column 23 to show that the last slot column follows the same rule.
TEST(SubItemCellInk, RuleByRowAndColumn)
{
    struct Case
    {
        const char* name;
        int row, column;
        std::int64_t value, max;
        bool hasCells;
        Ink ink;
    } cases[] = {
        {"caption column", 0, 0, 10, 10, true, kFont},
        {"row without cells", 0, 1, 10, 10, false, kFont},
        {"total column at the maximum", 0, kTotalColumn, 10, 10, true, kPlain},
        {"多开 at the maximum", 0, 1, 10, 10, true, kRed},
        {"多平 at the maximum", 1, 1, 10, 10, true, kGreen},
        {"空开 at the maximum", 2, 1, 10, 10, true, kGreen},
        {"空平 at the maximum", 3, 23, 10, 10, true, kRed},
        {"净量 at the maximum", 4, 1, 10, 10, true, kFont},
        {"below the maximum", 0, 1, 9, 10, true, kPlain},
        {"above the maximum", 0, 1, 11, 10, true, kPlain},
        {"zero maximum", 0, 1, 0, 0, true, kPlain},
        {"negative maximum", 1, 1, -3, -3, true, kPlain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubItemCellInk(c.row, c.column, c.value, c.max, c.hasCells), c.ink) << c.name;
}

TEST(SubItemTableModel, NumbersInTextsAndColoursOut)
{
    ChartTables tables;
    tables.main.resetCells();
    tables.retail.resetCells();

    SubItemTable main = SubItemTable::Reset(ChartKind::FifteenMinute);
    SubItemTable retail = main;
    // Column 1 of main has its maximum 10 in 多开 only, while retail's largest count there is 4.
    SetColumn(main, 1, {10, 2, 5, 1});
    SetColumn(retail, 1, {3, 3, 4, 4});
    // The net here is 5 − 9 − 9 + 1 = −12, which the text check below reads back.
    SetColumn(main, 2, {5, 9, 9, 1}); // two rows at the maximum
    SetColumn(retail, 2, {9, 0, 0, 9});
    SetColumn(main, 3, {0, 0, 0, 0});
    SetColumn(retail, 3, {0, 0, 0, 0});
    // All counts are negative, and the net is −5 + 3 + 2 − 7 = −7. columnMax still reports 0 for
    // this column, so no cell in it can be inked.
    SetColumn(main, 4, {-5, -3, -2, -7});
    SetColumn(retail, 4, {0, 1, 0, 0});
    SetColumn(main, 5, {4, 0, 4, 4}); // its net is 4 as well
    SetColumn(retail, 5, {4, 4, 0, 4});
    // Totals are set for every row so that the total column is shown as kPlain in both models.
    for (int row = 0; row < 5; ++row) {
        main.value(row, kTotalColumn) = 10;
        retail.value(row, kTotalColumn) = 9;
    }
    // This is larger than a 32-bit int can hold, so the text and number() checks show that the
    // value is kept whole.
    main.value(0, kTotalColumn) = 3000000000; // totals are 64-bit sums
    // The tables are shown up to slot 5 with totals; columns beyond 5 are not touched.
    tables.main.showColumns(main, 5, true);
    tables.retail.showColumns(retail, 5, true);

    EXPECT_EQ(Shown(tables.main, 0, 1).toString(), "10");
    EXPECT_EQ(Shown(tables.main, 4, 2).toString(), "-12");
    EXPECT_EQ(Shown(tables.main, 3, 4).toString(), "-7");
    EXPECT_EQ(Shown(tables.main, 0, kTotalColumn).toString(), "3000000000");
    EXPECT_EQ(tables.main.number(0, kTotalColumn), 3000000000);
    EXPECT_EQ(Shown(tables.retail, 4, 5).toString(), "4");
    // columnMax comes from the model's own counts; column 2 has the 9 shared by 多平 and 空开.
    EXPECT_EQ(tables.main.columnMax(2), 9);
    EXPECT_EQ(tables.main.columnMax(4), 0);

    struct Case
    {
        const char* name;
        const SubItemTableModel& model;
        int row, column;
        Ink ink;
    } cases[] = {
        {"main 多开 holds the maximum", tables.main, 0, 1, kRed},
        {"main 空开 below it", tables.main, 2, 1, kPlain},
        {"main net below it", tables.main, 4, 1, kPlain},
        {"retail never reaches 10", tables.retail, 0, 1, kPlain},
        {"tie: 多平", tables.main, 1, 2, kGreen},
        {"tie: 空开", tables.main, 2, 2, kGreen},
        {"tie: 多开 below", tables.main, 0, 2, kPlain},
        {"retail 多开 reaches the main maximum", tables.retail, 0, 2, kRed},
        {"retail 空平 reaches the main maximum", tables.retail, 3, 2, kRed},
        {"retail 多平 does not", tables.retail, 1, 2, kPlain},
        {"all zero: main", tables.main, 0, 3, kPlain},
        {"all zero: retail", tables.retail, 2, 3, kPlain},
        {"negative counts: the maximum is 0", tables.main, 1, 4, kPlain},
        {"negative counts: retail 0", tables.retail, 0, 4, kPlain},
        {"retail above a non-positive maximum", tables.retail, 1, 4, kPlain},
        {"main net at the maximum", tables.main, 4, 5, kFont},
        {"main 空平 at the maximum", tables.main, 3, 5, kRed},
        {"retail 多平 at the main maximum", tables.retail, 1, 5, kGreen},
        {"retail net at the main maximum", tables.retail, 4, 5, kFont},
        {"main total", tables.main, 0, kTotalColumn, kPlain},
        {"retail total", tables.retail, 4, kTotalColumn, kPlain},
        {"caption column", tables.main, 0, 0, kFont},
    };
    // The ink is read both ways, through data() with Qt::ForegroundRole and through cellInk(), and
    // the two must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(InkOf(c.model, c.row, c.column), c.ink) << c.name;
        EXPECT_EQ(c.model.cellInk(c.row, c.column), c.ink) << c.name;
    }
}

TEST(SubItemTableModel, ResetStatesAndPartlyFilledColumns)
{
    ChartTables tables;
    SubItemTableModel& main = tables.main;

    // Before the first reset the rows have no cells: nothing to draw, nothing inked.
    EXPECT_FALSE(main.hasCells());
    // Without cells, both slot and total cells give an invalid variant, while column 0 still names
    // each row.
    EXPECT_FALSE(Shown(main, 0, 1).isValid());
    EXPECT_FALSE(Shown(main, 0, kTotalColumn).isValid());
    EXPECT_EQ(Shown(main, 0, 0).toString(), "多开");
    EXPECT_EQ(Shown(main, 4, 0).toString(), "净量");
    EXPECT_EQ(InkOf(main, 0, 1), kFont);
    EXPECT_EQ(InkOf(main, 0, kTotalColumn), kFont);

    // The first reset: empty texts that count as 0.
    main.resetCells();
    tables.retail.resetCells();
    EXPECT_TRUE(main.hasCells());
    // After the first reset, an empty text still counts as 0. With hasCells true and a maximum of
    // 0, the cell comes out kPlain rather than kFont.
    for (int column : {1, 23, kTotalColumn}) {
        ASSERT_TRUE(Shown(main, 2, column).isValid()) << column;
        EXPECT_EQ(Shown(main, 2, column).toString(), "") << column;
        EXPECT_EQ(main.number(2, column), 0) << column;
        EXPECT_EQ(InkOf(main, 2, column), kPlain) << column;
    }

    // A run that reached two slots and never got to the totals.
    SubItemTable counts = SubItemTable::Reset(ChartKind::FifteenMinute);
    SetColumn(counts, 1, {1, 2, 3, 4});
    SetColumn(counts, 2, {5, 6, 7, 8});
    SetColumn(counts, 3, {9, 9, 9, 9});
    counts.value(0, kTotalColumn) = 15;
    // Only slots 1 and 2 are copied, so column 3 stays empty even though the table holds counts
    // for it. With false, the total column is not copied either.
    main.showColumns(counts, 2, false);
    EXPECT_EQ(main.cellText(3, 2), "8");
    EXPECT_EQ(main.cellText(0, 3), "");
    EXPECT_EQ(main.cellText(0, kTotalColumn), "");
    // The second call adds the totals. It still does not copy column 3, because the last slot is
    // still 2.
    main.showColumns(counts, 2, true);
    EXPECT_EQ(main.cellText(0, kTotalColumn), "15");
    EXPECT_EQ(main.cellText(0, 3), "");

    // Every later reset: "0" in all 24 columns, the shown numbers gone.
    main.resetCells();
    for (int column = 1; column <= kTotalColumn; ++column) {
        EXPECT_EQ(Shown(main, 0, column).toString(), "0") << column;
        EXPECT_EQ(main.number(0, column), 0) << column;
    }
    EXPECT_EQ(Shown(main, 0, 0).toString(), "多开");
    main.showColumns(counts, 1, false);
    EXPECT_EQ(main.cellText(0, 1), "1");
    // Column 2 keeps the "0" from the reset, because this call stops at slot 1.
    EXPECT_EQ(main.cellText(0, 2), "0");
}

// Header captions: column 0 and the total column have fixed captions, and slot captions start from
// defaults chosen by the chart kind. showColumns copies captions only for the slots it reached,
// and resetCaptions restores the defaults.
TEST(SubItemTableModel, CaptionsFollowTheRunAndTheReset)
{
    struct Case
    {
        ChartKind kind;
        const char* first;
        const char* last;
    } cases[] = {
        {ChartKind::FifteenMinute, "21:15", "15:00"},
        {ChartKind::TwentyThreeDay, "----", "----"},
    };
    for (const Case& c : cases) {
        ChartTables tables(c.kind);
        for (const SubItemTableModel* model : {&tables.main, &tables.retail}) {
            EXPECT_EQ(Caption(*model, 0), "-");
            EXPECT_EQ(Caption(*model, 1), c.first);
            EXPECT_EQ(Caption(*model, 23), c.last);
            EXPECT_EQ(Caption(*model, kTotalColumn), "合计");
        }
        tables.main.resetCells();
        SubItemTable counts = SubItemTable::Reset(c.kind);
        // captions[0] belongs to column 1, one index below the column number.
        counts.captions[0] = "12-01";
        counts.captions[1] = "12-02";
        QSignalSpy headers(&tables.main, &QAbstractItemModel::headerDataChanged);
        // Caption changes must emit headerDataChanged, or the header view would keep its old text.
        tables.main.showColumns(counts, 1, false); // the second slot was not reached
        EXPECT_FALSE(headers.isEmpty());
        EXPECT_EQ(Caption(tables.main, 1), "12-01");
        EXPECT_EQ(tables.main.slotCaption(1), "12-01");
        EXPECT_EQ(Caption(tables.main, 2),
                  QString::fromUtf8(c.kind == ChartKind::FifteenMinute ? "21:30" : "----"));
        tables.main.resetCaptions();
        EXPECT_EQ(Caption(tables.main, 1), c.first);
    }
}

// After the reset, main has a maximum of 0 in column 7, so the retail 6 starts out kPlain. When
// main shows {6, 1, 1, 1}, its maximum becomes 6, the retail 多开 now matches it and turns kRed. The
// retail model must report that change itself.
TEST(SubItemTableModel, RetailInkFollowsTheMainForceNumbers)
{
    ChartTables tables;
    tables.main.resetCells();
    tables.retail.resetCells();
    SubItemTable retail = SubItemTable::Reset(ChartKind::FifteenMinute);
    SetColumn(retail, 7, {6, 0, 0, 0});
    tables.retail.showColumns(retail, 7, false);
    EXPECT_EQ(InkOf(tables.retail, 0, 7), kPlain);

    // A new main-force column changes how the retail column is drawn, so its view must repaint.
    QSignalSpy changed(&tables.retail, &QAbstractItemModel::dataChanged);
    SubItemTable main = SubItemTable::Reset(ChartKind::FifteenMinute);
    SetColumn(main, 7, {6, 1, 1, 1});
    tables.main.showColumns(main, 7, false);
    ASSERT_FALSE(changed.isEmpty());
    bool coversColumn = false;
    // Any dataChanged emission counts if its range spans column 7 and all five rows, 0 to 4.
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex topLeft = signal[0].toModelIndex();
        const QModelIndex bottomRight = signal[1].toModelIndex();
        coversColumn = coversColumn || (topLeft.column() <= 7 && bottomRight.column() >= 7 &&
                                        topLeft.row() == 0 && bottomRight.row() == 4);
    }
    EXPECT_TRUE(coversColumn);
    EXPECT_EQ(InkOf(tables.retail, 0, 7), kRed);
}

// Per kind, checks the fixed widths, the row height, the font size and the read-only, focus-free
// setup. The colour readings go through the model's ink. Only the main view shows column captions,
// and neither view shows row headers.
TEST(SubItemTableView, LayoutAndReadings)
{
    struct Case
    {
        ChartKind kind;
        int fontPixels;
    } cases[] = {{ChartKind::FifteenMinute, 10}, {ChartKind::TwentyThreeDay, 9}};
    for (const Case& c : cases) {
        ChartTables tables(c.kind);
        SubItemTableView mainView("rzlist11", c.kind, &tables.main, nullptr);
        SubItemTableView retailView("rzlist12", c.kind, &tables.retail, nullptr);
        EXPECT_EQ(mainView.objectName(), "rzlist11");
        EXPECT_EQ(mainView.model(), &tables.main);
        EXPECT_FALSE(mainView.horizontalHeader()->isHidden()); // only the main-force table shows captions
        EXPECT_TRUE(retailView.horizontalHeader()->isHidden());
        EXPECT_TRUE(mainView.verticalHeader()->isHidden());
        for (const SubItemTableView* view : {&mainView, &retailView}) {
            EXPECT_EQ(view->font().pixelSize(), c.fontPixels);
            EXPECT_EQ(view->columnWidth(0), 32);
            EXPECT_EQ(view->columnWidth(1), 42);
            EXPECT_EQ(view->columnWidth(23), 42);
            EXPECT_EQ(view->columnWidth(kTotalColumn), 48);
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(view->rowHeight(row), 11) << row;
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
            EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
            EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
        }

        // The readings go through the model; uninked cells read as the view's text colour.
        tables.main.resetCells();
        SubItemTable counts = SubItemTable::Reset(c.kind);
        SetColumn(counts, 1, {1, 8, 3, 4});
        counts.captions[0] = "X";
        tables.main.showColumns(counts, 1, false);
        EXPECT_TRUE(mainView.hasCells());
        // The retail model was never reset, so its view has no cells and every cell reads as the
        // text colour.
        EXPECT_FALSE(retailView.hasCells());
        EXPECT_EQ(mainView.cellText(1, 1), "8");
        EXPECT_EQ(mainView.slotCaption(1), "X");
        // 多平 holds the column's maximum of 8, so it gets the kGreen ink.
        EXPECT_EQ(mainView.cellColour(1, 1), QColor(0, 183, 46));
        // A value of 1 is below the maximum, so the cell reads as kPlain.
        EXPECT_EQ(mainView.cellColour(0, 1), QColor(1, 0, 0));
        EXPECT_EQ(mainView.cellColour(0, 0), mainView.palette().color(QPalette::Text));
        EXPECT_EQ(retailView.cellColour(1, 1), retailView.palette().color(QPalette::Text));
    }
}
