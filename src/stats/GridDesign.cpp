/*
 * Builds the fixed column layout of each statistics grid once and decides, per data cell, which
 * ink and underline its text gets. BuildDesigns makes the eleven designs in GridKind order, and
 * GridDesignOf keeps them in a static array indexed by the enum's value, so GridKind and
 * BuildDesigns must list the grids in the same order. LookOfCell finds the cell's column, lets a
 * link column win over any ink rule, then dispatches on the column's InkRule. The sign and
 * direction helpers fall back to the default look, black and not underlined, when nothing matches.
 */
#include "stats/GridDesign.h"

#include "stats/Fillers.h"
#include "stats/GridModel.h"

#include <array>

namespace orvandel::stats {
namespace {

using protocol::SignalKind;

// The ranking grids: the first column names the row (a variety, a day), column 6 is the change.
std::vector<ColumnDesign> RankingColumns(const QString& firstCaption, bool firstIsLink,
                                         const std::vector<int>& widths)
{
    // Seven captions; `widths` is indexed without a check, so it must hold at least seven entries,
    // as both callers' lists do.
    const QString captions[] = {firstCaption,
                                QStringLiteral("开盘价"),
                                QStringLiteral("收盘价"),
                                QStringLiteral("主力净量"),
                                QStringLiteral("散户净量"),
                                QStringLiteral("量  差"),
                                QStringLiteral("涨幅 %")};
    std::vector<ColumnDesign> columns;
    // Only column 0 can be a link, and only when `firstIsLink`; the change column (kChangeColumn,
    // 6) takes the colour of its sign.
    for (int column = 0; column < 7; ++column)
        columns.push_back({captions[column], widths[static_cast<std::size_t>(column)],
                           column == 0 && firstIsLink,
                           column == kChangeColumn ? InkRule::SignOfNumber : InkRule::Plain});
    return columns;
}

// Time, name and the signal of a record list; `signalInk` colours the signal.
std::vector<ColumnDesign> RecordColumns(InkRule signalInk)
{
    // The three columns every record grid starts with; the long/short grid appends score, type and
    // advice after them.
    return {{QStringLiteral("发生时间"), 193},
            {QStringLiteral("品  种"), 74, true},
            {QStringLiteral("信  号"), 70, false, signalInk}};
}

// The review's summaries: a share of gains, then an average move, for each distance; the
// averages take the colour of their sign.
std::vector<ColumnDesign> SummaryColumns(const QString& firstCaption)
{
    std::vector<ColumnDesign> columns{{firstCaption, 118}, {QStringLiteral("信号数"), 56}};
    // Two columns for each of the four distances, so a summary has 2 + 4 × 2 = 10 columns: a share
    // of gains, then an average move coloured by its sign.
    for (const QString& distance :
         {QStringLiteral("1根"), QStringLiteral("4根"), QStringLiteral("8根"), QStringLiteral("收盘")}) {
        columns.push_back({distance + QStringLiteral("胜率"), 66});
        columns.push_back({distance + QStringLiteral("均幅"), 66, false, InkRule::SignOfNumber});
    }
    return columns;
}

// In the order of GridKind.
std::array<GridDesign, 11> BuildDesigns()
{
    // The long/short grid ends with six columns, the advice at index 5, the column PositionAdvice
    // fills.
    std::vector<ColumnDesign> longShort = RecordColumns(InkRule::DirectionOfGrid);
    longShort.push_back({QStringLiteral("评  分"), 68});
    longShort.push_back({QStringLiteral("类  型"), 69});
    longShort.push_back({QStringLiteral("建  议"), 244});
    const std::vector<int> sameWidths(7, 100);
    // Each entry gives the object name, the accessible name, the columns, the row height, the
    // font's pixel size and the signal kind that DirectionOfGrid reads. Only grid3 to grid6 name a
    // kind; the merged grids colour by the fixed Bullish and Bearish rules instead. The daily
    // board alone uses rows of 23 and a font of 20.
    return {{
        {"grid", "日总榜排名", RankingColumns(QStringLiteral("品  种"), true, sameWidths), 23, 20,
         std::nullopt},
        {"grid2", "单品种排名",
         RankingColumns(QStringLiteral("日  期"), false, {116, 91, 87, 100, 100, 100, 100}), 25, 19,
         std::nullopt},
        {"grid3", "多空信号记录", longShort, 25, 19, SignalKind::LongShort},
        {"grid4", "拐点信号记录", RecordColumns(InkRule::DirectionOfGrid), 25, 19, SignalKind::TurningPoint},
        {"grid5", "避雷针与探底针记录", RecordColumns(InkRule::DirectionOfGrid), 25, 19, SignalKind::Needle},
        {"grid6", "放量突破记录", RecordColumns(InkRule::DirectionOfGrid), 25, 19, SignalKind::Breakout},
        {"gd_duo", "合并多头信号", RecordColumns(InkRule::Bullish), 25, 19, std::nullopt},
        {"gd_kong", "合并空头信号", RecordColumns(InkRule::Bearish), 25, 19, std::nullopt},
        // Widths that fit the window's width beside a vertical scroll bar.
        {"gd_fupan",
         "复盘信号明细",
         {{QStringLiteral("时间"), 160},
          {QStringLiteral("品种"), 64, true},
          {QStringLiteral("信号"), 120},
          {QStringLiteral("方向"), 76, false, InkRule::AnyDirection},
          {QStringLiteral("价格"), 90, false, InkRule::NoteUnlessNumber},
          {QStringLiteral("1根"), 52, false, InkRule::SignOfNumber},
          {QStringLiteral("4根"), 52, false, InkRule::SignOfNumber},
          {QStringLiteral("8根"), 52, false, InkRule::SignOfNumber},
          {QStringLiteral("收盘"), 52, false, InkRule::SignOfNumber}},
         25,
         19,
         std::nullopt},
        {"gd_fupan_kind", "按类型汇总", SummaryColumns(QStringLiteral("类型")), 25, 19, std::nullopt},
        {"gd_fupan_variety", "按品种汇总", SummaryColumns(QStringLiteral("品种")), 25, 19, std::nullopt},
    }};
}

// Zero, which NumericReading also gives for any text that is no number, keeps the default black
// look.
CellLook InkOfSign(double number)
{
    if (number > 0)
        return {kInkBullish, false};
    if (number < 0)
        return {kInkBearish, false};
    return {};
}

CellLook InkOfDirection(SignalKind kind, const QString& text)
{
    // The kind's long word (true) is red, its short word (false) green; any other text stays
    // black.
    if (text == protocol::DirectionWord(kind, true))
        return {kInkBullish, false};
    if (text == protocol::DirectionWord(kind, false))
        return {kInkBearish, false};
    return {};
}

// The direction words of every kind of signal, the review listing them all in one column.
CellLook InkOfAnyDirection(const QString& text)
{
    // The first kind whose words match decides; a look that differs from the default counts as a
    // match.
    for (const auto kind :
         {SignalKind::LongShort, SignalKind::TurningPoint, SignalKind::Needle, SignalKind::Breakout}) {
        const CellLook look = InkOfDirection(kind, text);
        if (look != CellLook{})
            return look;
    }
    return {};
}

} // namespace

QString GridDesign::caption(int column) const
{
    // A section beyond the design gets an empty caption, which headerData passes on.
    return column >= 0 && column < columnCount() ? columns[static_cast<std::size_t>(column)].caption
                                                 : QString();
}

int GridDesign::linkColumn() const
{
    for (int column = 0; column < columnCount(); ++column)
        if (columns[static_cast<std::size_t>(column)].link)
            return column;
    return -1;
}

const GridDesign& GridDesignOf(GridKind kind)
{
    // Built on the first call; the references handed out stay valid for the rest of the program,
    // which GridModel relies on when it keeps one.
    static const std::array<GridDesign, 11> designs = BuildDesigns();
    // The enum's value is the index, with no range check.
    return designs[static_cast<std::size_t>(kind)];
}

int LinkColumn(GridKind kind)
{
    return GridDesignOf(kind).linkColumn();
}

CellLook LookOfCell(GridKind kind, int column, const QString& text, double number)
{
    const GridDesign& design = GridDesignOf(kind);
    if (column < 0 || column >= design.columnCount())
        return {};
    const ColumnDesign& columnDesign = design.columns[static_cast<std::size_t>(column)];
    // The link test comes before the ink rule, so a link column is blue and underlined whatever
    // its rule says.
    if (columnDesign.link)
        return {kInkLink, true};
    switch (columnDesign.ink) {
    case InkRule::Plain:
        return {};
    case InkRule::SignOfNumber:
        return InkOfSign(number);
    case InkRule::DirectionOfGrid:
        // A grid without a listed kind keeps its direction column black.
        return design.kindListed ? InkOfDirection(*design.kindListed, text) : CellLook{};
    case InkRule::AnyDirection:
        return InkOfAnyDirection(text);
    case InkRule::Bullish:
        return {kInkBullish, false};
    case InkRule::Bearish:
        return {kInkBearish, false};
    case InkRule::NoteUnlessNumber: {
        bool isNumber = false;
        text.toDouble(&isNumber);
        // Numbers and the empty text stay black, and any other text in the column is a grey note.
        return isNumber || text.isEmpty() ? CellLook{} : CellLook{kInkNote, false};
    }
    }
    // Reached only for an InkRule value that the switch does not list.
    return {};
}

CellLook LookOfCell(GridKind kind, int column, const QString& text)
{
    // For callers without a stored number: the number is read from the text, as GridCell does when
    // it is written.
    return LookOfCell(kind, column, text, NumericReading(text));
}

} // namespace orvandel::stats
