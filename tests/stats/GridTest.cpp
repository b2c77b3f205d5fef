/*
 * Checks the grid model and its view. GridModel holds rows of cell texts for a GridKind and
 * derives each cell's sort number, export number, colour and link flag. GridView shows the model
 * under a caption row, sorts by a column's numbers without reordering the model, and reports
 * caption releases and user selections. View coordinates count the caption row as row 0, so model
 * row r is view row r + 1. Several tests show a real widget and read back painted pixels, mouse
 * clicks and key presses.
 */
#include "stats/GridView.h"

#include "testing/Controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel::stats;

namespace {

// The texts of a column as the view shows them, top to bottom.
QStringList Column(const GridView& view, int column)
{
    QStringList out;
    // Starts at view row 1 to skip the caption row, giving one entry per model row in the order
    // shown.
    for (int row = 1; row < view.gridRowCount(); ++row)
        out << view.cellText(row, column);
    return out;
}

// A grid whose column 6 holds `changes`, column 0 a name per row.
void FillChanges(GridModel& grid, const QStringList& changes)
{
    // Sizes the model to one row per change and names the rows v0, v1, and so on, so tests can
    // follow whole rows through a sort by their column 0.
    grid.setRows(static_cast<int>(changes.size()));
    for (int i = 0; i < changes.size(); ++i) {
        grid.setText(i, 0, QStringLiteral("v%1").arg(i));
        grid.setText(i, 6, changes[i]);
    }
}

// The colours of the pixels inside `rect` of `image` that are neither the background nor a grid line.
QSet<QRgb> InkIn(const QImage& image, const QRect& rect)
{
    QSet<QRgb> inks;
    // Starts one pixel inside each edge and stops one short of the far edge, so the cell's grid
    // lines are not counted. The alpha byte is masked off before comparing with white.
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        for (int x = rect.left() + 1; x < rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel != 0xFFFFFF)
                inks.insert(pixel);
        }
    return inks;
}

// The ink a cell is drawn in: its most saturated, darkest pixel colour (anti-aliasing blends the
// edges of glyphs with the background).
QRgb StrongestInk(const QImage& image, const QRect& rect)
{
    QRgb strongest = 0xFFFFFF;
    // Any sum of three channels is below 3 × 255 + 1, so the first ink found replaces the white
    // default; a cell with no ink returns white.
    int best = 3 * 255 + 1;
    for (QRgb ink : InkIn(image, rect)) {
        const int sum = qRed(ink) + qGreen(ink) + qBlue(ink);
        if (sum < best) {
            best = sum;
            strongest = ink;
        }
    }
    return strongest;
}

} // namespace

// A DailyBoard model has seven columns and starts with one empty row. setRows accepts 0, and a
// negative count also leaves no rows.
TEST(GridModel, StartsWithOneEmptyRow)
{
    GridModel grid(GridKind::DailyBoard);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(grid.rowTexts(0), QStringList(7, QString()));
    grid.setRows(0);
    EXPECT_EQ(grid.rowCount(), 0);
    grid.setRows(-1);
    EXPECT_EQ(grid.rowCount(), 0);
}

// Captions come from the grid kind and survive clear, which empties the texts but keeps the row.
// Cells are never editable.
TEST(GridModel, CaptionsComeFromTheGridsDesign)
{
    GridModel grid(GridKind::Needles);
    grid.setText(0, 1, QStringLiteral("纯碱"));
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("品  种"));
    EXPECT_EQ(grid.data(grid.index(0, 1)).toString(), QStringLiteral("纯碱"));
    EXPECT_FALSE(grid.flags(grid.index(0, 1)) & Qt::ItemIsEditable);

    grid.clear();
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("品  种"));
    EXPECT_EQ(grid.text(0, 1), QString());
    EXPECT_EQ(grid.rowCount(), 1);
}

// SortRole gives NumericReading of the text, so 'abc' sorts as 0. ForegroundRole follows
// LookOfCell, giving a negative change the bearish ink and a name in column 0 the link ink. '1e5'
// sorts as 100000 but has no NumberRole.
TEST(GridModel, EachCellGivesTextColourLinkAndNumber)
{
    GridModel grid(GridKind::DailyBoard);
    grid.setRows(2);
    grid.setText(0, 0, QStringLiteral("纯碱"));
    grid.setText(0, 6, QStringLiteral("-1.48"));
    grid.setText(1, 6, QStringLiteral("abc"));
    const auto at = [&](int row, int column, int role) { return grid.data(grid.index(row, column), role); };
    EXPECT_EQ(at(0, 6, Qt::DisplayRole).toString(), QStringLiteral("-1.48"));
    EXPECT_EQ(at(0, 6, GridModel::SortRole).toDouble(), -1.48);
    EXPECT_EQ(at(1, 6, GridModel::SortRole).toDouble(), 0.0);
    EXPECT_EQ(at(0, 6, Qt::ForegroundRole).value<QColor>().rgb(), kInkBearish);
    EXPECT_EQ(at(1, 6, Qt::ForegroundRole).value<QColor>().rgb(), kInkPlain);
    EXPECT_FALSE(at(0, 6, GridModel::LinkRole).toBool());
    EXPECT_EQ(at(0, 0, Qt::ForegroundRole).value<QColor>().rgb(), kInkLink);
    EXPECT_TRUE(at(0, 0, GridModel::LinkRole).toBool());
    // What an export writes as a number: only a text that is one as typed.
    EXPECT_EQ(at(0, 6, GridModel::NumberRole), QVariant(-1.48));
    EXPECT_FALSE(at(1, 6, GridModel::NumberRole).isValid());
    EXPECT_FALSE(at(0, 0, GridModel::NumberRole).isValid());
    grid.setText(1, 6, QStringLiteral("1e5"));
    EXPECT_EQ(at(1, 6, GridModel::SortRole).toDouble(), 1e5);
    EXPECT_FALSE(at(1, 6, GridModel::NumberRole).isValid());
}

// Empty text and 'abc' both read as 0, so they sort between the negatives and 0.25 and keep their
// written order, v2 before v5. Column 0 moves with column 6, so whole rows move.
TEST(GridView, SortsAscendingByNumberWholeRowsMoving)
{
    GridView view(GridKind::DailyBoard, nullptr);
    FillChanges(view.cells(), {"1.50", "-1.48", "", "0.25", "-3.00", "abc", "12"});
    view.sortByNumber(6);
    EXPECT_EQ(Column(view, 6), (QStringList{"-3.00", "-1.48", "", "abc", "0.25", "1.50", "12"}));
    EXPECT_EQ(Column(view, 0), (QStringList{"v4", "v1", "v2", "v5", "v3", "v0", "v6"}));
    // Every sort is ascending again.
    view.sortByNumber(6);
    EXPECT_EQ(Column(view, 6), (QStringList{"-3.00", "-1.48", "", "abc", "0.25", "1.50", "12"}));
    // The model keeps the rows as written.
    EXPECT_EQ(view.cells().text(0, 6), QStringLiteral("1.50"));
}

// Column 5 holds 4 3 2 1, so the ascending sort shows v3 v2 v1 v0. In that order column 6 reads 1
// 2 1 2, so the ones keep v3 before v1 and the twos keep v2 before v0.
TEST(GridView, RowsWithEqualNumbersKeepTheOrderTheyWereShownIn)
{
    GridView view(GridKind::DailyBoard, nullptr);
    FillChanges(view.cells(), {"2", "1", "2", "1"});
    for (int row = 0; row < 4; ++row)
        view.cells().setText(row, 5, QString::number(4 - row)); // column 5: 4 3 2 1
    view.sortByNumber(5);
    EXPECT_EQ(Column(view, 0), (QStringList{"v3", "v2", "v1", "v0"}));
    // Sorted by column 6 next, the rows of equal changes stay in column 5's order, not the model's.
    view.sortByNumber(6);
    EXPECT_EQ(Column(view, 0), (QStringList{"v3", "v1", "v2", "v0"}));

    // Written anew in the order of its column, a grid shows the rows as written, or sorted from there.
    view.showInOrder(-1);
    EXPECT_EQ(Column(view, 0), (QStringList{"v0", "v1", "v2", "v3"}));
    // After showInOrder(-1) restores the model's order, this sorts by column 5 and then calls
    // showInOrder(6). That sorts column 6 starting from the model's order rather than the shown
    // one, giving v1 and v3 (value 1) before v0 and v2 (value 2).
    view.sortByNumber(5);
    view.showInOrder(6);
    EXPECT_EQ(Column(view, 0), (QStringList{"v1", "v3", "v0", "v2"}));
}

// The current cell starts at model row 2, column 3. The sort moves it to the first row but keeps
// its column, and view row 1 then shows v1, whose change of 1 is the smallest.
TEST(GridView, SortingSelectsTheFirstRowInTheCurrentColumn)
{
    GridView view(GridKind::DailyBoard, nullptr);
    FillChanges(view.cells(), {"3", "1", "2"});
    view.setCurrentIndex(view.model()->index(2, 3));
    view.sortByNumber(6);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.currentIndex().column(), 3);
    EXPECT_EQ(view.cellText(1, 0), QStringLiteral("v1"));
}

// A MergedLong grid has three columns. setRecords pads short records with empty texts and drops
// texts past the last column. It then grows or shrinks the model with a single insert or remove
// signal and reports all the texts with one dataChanged.
TEST(GridModel, RecordsWrittenAtOnceGrowAndShrinkTheGrid)
{
    GridModel grid(GridKind::MergedLong);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);

    // Short rows are filled, long ones cut.
    grid.setRecords({{"1"}, {"2", "x", "y", "cut"}, {}, {"4", "", "-2.5"}});
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.rowTexts(0), (QStringList{"1", "", ""}));
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"2", "x", "y"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"", "", ""}));
    EXPECT_EQ(grid.data(grid.index(3, 2)).toString(), QStringLiteral("-2.5"));
    EXPECT_EQ(grid.number(3, 2), -2.5);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1); // the one empty row was there already
    // rowsInserted carries the first and last row: rows 1 to 3 join the existing row 0 to make
    // four.
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(changed.count(), 1);

    grid.setRecords({{"only"}});
    EXPECT_EQ(grid.rowCount(), 1);
    ASSERT_EQ(removed.count(), 1);
    // Going from four rows to one removes rows 1 to 3 in a single signal.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("only"));

    // No rows leave one empty row, as a new grid has.
    grid.setRecords({});
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.rowTexts(0), (QStringList{"", "", ""}));
    // Going from one row to the one empty row removes nothing, so the count of removals stays 1.
    EXPECT_EQ(removed.count(), 1);
}

// The whole text, once spaces are trimmed (the ideographic space and tabs included), must be a
// number with an optional sign, point and exponent. Infinity, NaN, a number followed by other text
// and any other text all read as 0.
TEST(GridModel, NumericReading)
{
    EXPECT_EQ(NumericReading(QStringLiteral("-1.48")), -1.48);
    EXPECT_EQ(NumericReading(QStringLiteral("12")), 12.0);
    EXPECT_EQ(NumericReading(QString()), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("纯碱")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("1,5")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("inf")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("nan")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("12abc")), 0.0);
    // What a conversion takes beyond bare digits still reads; a time or a date does not.
    EXPECT_EQ(NumericReading(QStringLiteral(" +3.5 ")), 3.5);
    EXPECT_EQ(NumericReading(QStringLiteral("1e3")), 1000.0);
    EXPECT_EQ(NumericReading(QStringLiteral("-.5E-1")), -0.05);
    EXPECT_EQ(NumericReading(QString::fromUtf8("\u3000"
                                               "7\t")),
              7.0);
    EXPECT_EQ(NumericReading(QStringLiteral("2026-12-10 09:15:00")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("1 2")), 0.0);
    EXPECT_EQ(NumericReading(QStringLiteral("--1")), 0.0);
    EXPECT_EQ(NumericReading(QString::fromUtf8("\uFF17")), 0.0); // a full-width digit is no digit here
}

// Columns outside a grid's rule are plain. A direction word is coloured only in the grid it
// belongs to, so a LongShort word is plain in TurningPoints. Merged grids colour column 2 by the
// grid's side, whatever its text. Review and summary grids colour gains with the bullish ink and
// losses with the bearish ink, and leave counts and shares plain. The two note texts in review
// column 4 are grey, and summary grids never link their first column.
TEST(CellLook, EachGridsRule)
{
    const CellLook plain{}, red{kInkBullish, false}, green{kInkBearish, false}, link{kInkLink, true},
        grey{kInkNote, false};
    const struct
    {
        const char* name;
        GridKind kind;
        int column;
        const char* text;
        CellLook look;
    } cases[] = {
        {"daily name", GridKind::DailyBoard, 0, "纯碱", link},
        {"daily rise", GridKind::DailyBoard, 6, "1.50", red},
        {"daily fall", GridKind::DailyBoard, 6, "-1.48", green},
        {"daily zero", GridKind::DailyBoard, 6, "0.00", plain},
        {"daily no number", GridKind::DailyBoard, 6, "", plain},
        {"daily other column", GridKind::DailyBoard, 5, "-20", plain},
        {"days date", GridKind::VarietyDays, 0, "2026-12-10", plain},
        {"days fall", GridKind::VarietyDays, 6, "-0.50", green},
        {"long/short name", GridKind::LongShort, 1, "纯碱", link},
        {"long/short time", GridKind::LongShort, 0, "2026-12-10 09:15:00", plain},
        {"long", GridKind::LongShort, 2, "多", red},
        {"short", GridKind::LongShort, 2, "空", green},
        {"turn up", GridKind::TurningPoints, 2, "上拐", red},
        {"turn down", GridKind::TurningPoints, 2, "下拐", green},
        {"word of another grid", GridKind::TurningPoints, 2, "多", plain},
        {"bottom probe", GridKind::Needles, 2, "探底针", red},
        {"lightning rod", GridKind::Needles, 2, "避雷针", green},
        {"up breakout", GridKind::Breakouts, 2, "向上突破", red},
        {"down breakout", GridKind::Breakouts, 2, "向下突破", green},
        {"merged long signal", GridKind::MergedLong, 2, "任何文字", red},
        {"merged long time", GridKind::MergedLong, 0, "2026-12-10 09:15:00", plain},
        {"merged short signal", GridKind::MergedShort, 2, "任何文字", green},
        {"merged short name", GridKind::MergedShort, 1, "玻璃", link},
        {"review name", GridKind::ReviewSignals, 1, "玻璃", link},
        {"review kind", GridKind::ReviewSignals, 2, "多空信号", plain},
        {"review turn up", GridKind::ReviewSignals, 3, "上拐", red},
        {"review lightning rod", GridKind::ReviewSignals, 3, "避雷针", green},
        {"review price", GridKind::ReviewSignals, 4, "1980", plain},
        {"review failed chart", GridKind::ReviewSignals, 4, "图表获取失败", grey},
        {"review daily", GridKind::ReviewSignals, 4, "日线不计", grey},
        {"review gain", GridKind::ReviewSignals, 5, "1.00", red},
        {"review loss", GridKind::ReviewSignals, 8, "-3.03", green},
        {"review flat", GridKind::ReviewSignals, 6, "0.00", plain},
        {"kind name no link", GridKind::ReviewKinds, 0, "拐点信号", plain},
        {"kind count", GridKind::ReviewKinds, 1, "3", plain},
        {"kind share", GridKind::ReviewKinds, 2, "66.67", plain},
        {"kind average gain", GridKind::ReviewKinds, 3, "0.67", red},
        {"kind close share", GridKind::ReviewKinds, 8, "33.33", plain},
        {"kind close average loss", GridKind::ReviewKinds, 9, "-1.01", green},
        {"variety name no link", GridKind::ReviewVarieties, 0, "纯碱", plain},
        {"variety average loss", GridKind::ReviewVarieties, 7, "-1.02", green},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookOfCell(c.kind, c.column, QString::fromUtf8(c.text)), c.look) << c.name;
}

// Shows the VarietyDays view's object name, sizes, font and interaction settings. Its gridRowCount
// of 2 is the caption row plus the model's one empty row.
TEST(GridView, ShapeOfTheGrid)
{
    GridView view(GridKind::VarietyDays, nullptr);
    EXPECT_EQ(view.objectName(), QStringLiteral("grid2"));
    EXPECT_EQ(view.columnWidth(0), 116);
    EXPECT_EQ(view.columnWidth(2), 87);
    EXPECT_EQ(view.horizontalHeader()->height(), 25);
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), 25);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_FALSE(view.focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(view.font().families().contains(QStringLiteral("新宋体")));
    EXPECT_EQ(view.font().pixelSize(), 19);
    EXPECT_EQ(view.gridRowCount(), 2);
}

TEST(GridView, EveryGridsNameCaptionsWidthsAndHeights)
{
    // Width lists shared by the three-column record grids and by the two ten-column review
    // summaries.
    const std::vector<int> records{193, 74, 70};
    const std::vector<int> summaries{118, 56, 66, 66, 66, 66, 66, 66, 66, 66};
    const struct
    {
        GridKind kind;
        const char* name;
        std::vector<int> widths;
        int rowHeight;
        int fontPixels;
        const char* firstCaptions;
    } cases[] = {
        {GridKind::DailyBoard, "grid", std::vector<int>(7, 100), 23, 20,
         "品  种|开盘价|收盘价|主力净量|散户净量|量  差|涨幅 %"},
        {GridKind::VarietyDays,
         "grid2",
         {116, 91, 87, 100, 100, 100, 100},
         25,
         19,
         "日  期|开盘价|收盘价|主力净量|散户净量|量  差|涨幅 %"},
        {GridKind::LongShort,
         "grid3",
         {193, 74, 70, 68, 69, 244},
         25,
         19,
         "发生时间|品  种|信  号|评  分|类  型|建  议"},
        {GridKind::TurningPoints, "grid4", records, 25, 19, "发生时间|品  种|信  号"},
        {GridKind::Needles, "grid5", records, 25, 19, "发生时间|品  种|信  号"},
        {GridKind::Breakouts, "grid6", records, 25, 19, "发生时间|品  种|信  号"},
        {GridKind::MergedLong, "gd_duo", records, 25, 19, "发生时间|品  种|信  号"},
        {GridKind::MergedShort, "gd_kong", records, 25, 19, "发生时间|品  种|信  号"},
        {GridKind::ReviewSignals,
         "gd_fupan",
         {160, 64, 120, 76, 90, 52, 52, 52, 52},
         25,
         19,
         "时间|品种|信号|方向|价格|1根|4根|8根|收盘"},
        {GridKind::ReviewKinds, "gd_fupan_kind", summaries, 25, 19,
         "类型|信号数|1根胜率|1根均幅|4根胜率|4根均幅|8根胜率|8根均幅|收盘胜率|收盘均幅"},
        {GridKind::ReviewVarieties, "gd_fupan_variety", summaries, 25, 19,
         "品种|信号数|1根胜率|1根均幅|4根胜率|4根均幅|8根胜率|8根均幅|收盘胜率|收盘均幅"},
    };
    // For each kind, the model's column count must match the width list before any column is
    // compared. The caption row, view row 0, is drawn with the default CellLook, and its captions
    // joined by '|' are compared as one string.
    for (const auto& c : cases) {
        GridView view(c.kind, nullptr);
        EXPECT_EQ(view.objectName(), QLatin1String(c.name));
        ASSERT_EQ(view.model()->columnCount(), static_cast<int>(c.widths.size())) << c.name;
        for (int column = 0; column < static_cast<int>(c.widths.size()); ++column) {
            EXPECT_EQ(view.columnWidth(column), c.widths[static_cast<std::size_t>(column)])
                << c.name << column;
            // The header row is black and no link.
            EXPECT_EQ(view.cellLook(0, column), CellLook{}) << c.name << column;
        }
        EXPECT_EQ(view.rowTexts(0).join(QLatin1Char('|')), QString::fromUtf8(c.firstCaptions)) << c.name;
        EXPECT_EQ(view.horizontalHeader()->height(), c.rowHeight) << c.name;
        EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), c.rowHeight) << c.name;
        EXPECT_EQ(view.font().pixelSize(), c.fontPixels) << c.name;
    }
}

// The view is shown and grabbed so the test reads the colours actually painted. At 760 pixels it
// is wide enough for seven 100-pixel columns. View rows 1 to 3 hold a rise, a fall and a zero,
// under the caption row 0.
TEST(GridView, DrawsTheColoursOfTheRule)
{
    GridView view(GridKind::DailyBoard, nullptr);
    view.resize(760, 200);
    FillChanges(view.cells(), {"1.50", "-1.48", "0.00"});
    view.show();
    QApplication::processEvents();
    const QImage image = view.grab().toImage();

    EXPECT_EQ(StrongestInk(image, view.cellRect(1, 6)), kInkBullish & 0xFFFFFF);
    EXPECT_EQ(StrongestInk(image, view.cellRect(2, 6)), kInkBearish & 0xFFFFFF);
    EXPECT_EQ(StrongestInk(image, view.cellRect(3, 6)), kInkPlain & 0xFFFFFF);
    EXPECT_EQ(StrongestInk(image, view.cellRect(1, 0)), kInkLink & 0xFFFFFF);
    EXPECT_EQ(StrongestInk(image, view.cellRect(0, 6)), kInkPlain & 0xFFFFFF);
    // Black grid lines between the cells, below the header row as in it.
    const QRect below = view.cellRect(2, 3);
    // The lines lie on a cell's right and bottom edge pixels; masked to RGB, those pixels must be
    // exactly 0.
    EXPECT_EQ(image.pixel(below.right(), below.center().y()) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(below.center().x(), below.bottom()) & 0xFFFFFF, 0u);
    const QRect caption = view.cellRect(0, 3);
    EXPECT_EQ(image.pixel(caption.right(), caption.center().y()) & 0xFFFFFF, 0u);
    // The text starts 2 pixels from the cell's left edge and at its top: the first column and
    // row of inked pixels lie close to that corner, not centred.
    const QRect cell = view.cellRect(1, 0);
    // Starts at the far corner, so the first inked pixel found lowers both values.
    int left = cell.right(), top = cell.bottom();
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_LE(left - cell.left(), 4);
    EXPECT_LE(top - cell.top(), 6);
}

// With seven 100-pixel columns in the header viewport's own coordinates, x = 650 falls in column 6
// and x = 150 in column 1. A right click reports like a left one. x = 740 lies past the 700 pixels
// of columns, so it reports nothing.
TEST(GridView, AnyButtonReleasedOnACaptionReportsItsColumn)
{
    GridView view(GridKind::DailyBoard, nullptr);
    view.resize(760, 200);
    view.show();
    QSignalSpy released(view.header(), &GridHeader::captionReleased);
    QWidget* header = view.header()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(650, 10));
    QTest::mouseClick(header, Qt::RightButton, {}, QPoint(150, 10));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(740, 10)); // right of the last column
    ASSERT_EQ(released.size(), 2);
    EXPECT_EQ(released[0][0].toInt(), 6);
    EXPECT_EQ(released[1][0].toInt(), 1);
}

// cellSelected reports view coordinates, so a click on model row 1 gives row 2, and Key_Down then
// reports 3. Only user input emits the signal: setCurrentIndex does not, and a click below the
// last row selects nothing.
TEST(GridView, UserSelectionOfDataCellsOnly)
{
    GridView view(GridKind::LongShort, nullptr);
    view.resize(760, 300);
    view.cells().setRows(3);
    view.show();
    QSignalSpy selected(&view, &GridView::cellSelected);
    // Set by the program, the current cell is no selection by the user.
    view.setCurrentIndex(view.model()->index(0, 1));
    EXPECT_EQ(selected.size(), 0);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(view.model()->index(1, 1)).center());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 2);
    EXPECT_EQ(selected[0][1].toInt(), 1);
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[1][0].toInt(), 3);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 290)); // below the rows
    EXPECT_EQ(selected.size(), 2);
}
