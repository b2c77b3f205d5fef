#include "stats/SignalReviewTab.h"

#include "platform/Clock.h"
#include "protocol/Wire.h"
#include "session/BusyWindow.h"
#include "session/FreshnessLabel.h"
#include "session/Notices.h"
#include "stats/GridView.h"
#include "stats/SpreadsheetExport.h"
#include "ui_ReviewBar.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvandel::stats {
namespace {

constexpr int kSignalGrid = 0;
constexpr int kKindGrid = 1;
constexpr int kVarietyGrid = 2;

// What the price column says of a signal it has no price for. A signal whose chart was still to
// come when the run ended (cancelled or stopped) says so; while the run goes it stays empty.
QString PriceText(const features::ReviewedSignal& signal, bool runOver)
{
    switch (signal.state) {
    case features::ReviewedSignal::State::Measured:
        return signal.moves.price > 0 ? QString::number(signal.moves.price) : QString();
    case features::ReviewedSignal::State::ChartFailed:
        return QStringLiteral("图表获取失败");
    case features::ReviewedSignal::State::Daily:
        return QStringLiteral("日线不计");
    case features::ReviewedSignal::State::NoSlot:
        return QStringLiteral("无对应K线");
    case features::ReviewedSignal::State::Waiting:
        return runOver ? QStringLiteral("未计算") : QString();
    }
    return {};
}

GridCell PriceCell(const features::ReviewedSignal& signal, bool runOver)
{
    const bool priced = signal.state == features::ReviewedSignal::State::Measured && signal.moves.price > 0;
    return {PriceText(signal, runOver), priced ? static_cast<double>(signal.moves.price) : 0.0};
}

// A move in per cent, with the number its text reads as taken from the move itself: a review
// writes hundreds of thousands of these cells, and reading each text back would be most of the work.
GridCell MoveCell(const std::optional<double>& move)
{
    if (!move)
        return {};
    QString text = features::PercentText(move);
    const double hundredths = std::round(*move * 100.0);
    // Within the hundredths that PercentText spells by hand, the text is exactly this quotient.
    const double number = std::abs(hundredths) < 1e15 ? hundredths / 100.0 + 0.0 : NumericReading(text);
    return {std::move(text), number};
}

QString KindText(const features::ReviewedSignal& signal)
{
    return signal.state == features::ReviewedSignal::State::Daily
               ? features::KindCaption(signal.kind) + QStringLiteral("(日线)")
               : features::KindCaption(signal.kind);
}

// Names for the hint line: all of them up to a dozen, then the first dozen and how many in all,
// so that a list naming thousands of varieties still gives one readable line.
QString NamesText(const QStringList& names)
{
    constexpr int kNamed = 12;
    if (names.size() <= kNamed)
        return names.join(QStringLiteral("、"));
    return names.first(kNamed).join(QStringLiteral("、")) + QStringLiteral("等%1个品种").arg(names.size());
}

int MeasuredCount(const std::vector<features::ReviewedSignal>& signalList)
{
    return static_cast<int>(
        std::count_if(signalList.begin(), signalList.end(), [](const features::ReviewedSignal& s) {
            return s.state == features::ReviewedSignal::State::Measured;
        }));
}

} // namespace

SignalReviewTab::SignalReviewTab(TabContext& context)
    : StatisticsTab(context), run_(context.session, context.busy)
{
    connect(&run_, &features::SignalReviewRun::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
    Ui::ReviewBar bar;
    bar.setupUi(topBar());
    date_ = bar.dtp7;
    date_->setDate(platform::Clock::current().now().date());
    cancelButton_ = bar.btn_fupan_cancel;
    progress_ = bar.fupan_progress;
    // No count before the first run.
    progress_->setTextVisible(false);
    connect(bar.btn_fupan, &QPushButton::clicked, this, &SignalReviewTab::query);
    connect(cancelButton_, &QPushButton::clicked, this, &SignalReviewTab::cancel);
    connect(bar.fupan_export, &QPushButton::clicked, this, &SignalReviewTab::exportSignals);
    connect(&run_, &features::SignalReviewRun::progressed, this, &SignalReviewTab::runProgressed);
    gridPause_.setSingleShot(true);
    connect(&gridPause_, &QTimer::timeout, this, &SignalReviewTab::catchUpGrids);
    connect(&run_, &features::SignalReviewRun::finished, this, &SignalReviewTab::runFinished);

    signalGrid_ = new GridView(GridKind::ReviewSignals, nullptr);
    kindGrid_ = new GridView(GridKind::ReviewKinds, nullptr);
    varietyGrid_ = new GridView(GridKind::ReviewVarieties, nullptr);
    auto* grids = new QWidget(this);
    auto* stack = new QVBoxLayout(grids);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(NewGridBox(grids, "grp_fupan", "逐个信号", signalGrid_), 3);
    // The header and the four kinds, without scrolling.
    kindGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kindGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kindGrid_->setFixedHeight(5 * 25 + 2 * kindGrid_->frameWidth());
    stack->addWidget(NewGridBox(grids, "grp_fupan_kind", "按类型汇总", kindGrid_));
    stack->addWidget(NewGridBox(grids, "grp_fupan_variety", "按品种汇总", varietyGrid_), 2);

    const std::array<GridView*, 3> sortable{signalGrid_, kindGrid_, varietyGrid_};
    for (int i = 0; i < static_cast<int>(sortable.size()); ++i) {
        connect(sortable[static_cast<std::size_t>(i)]->header(), &GridHeader::captionReleased, this,
                [this, i](int column) { sortBy(i, column); });
    }
    connect(signalGrid_, &GridView::cellSelected, this,
            [this](int row, int column) { openFromRecord(signalGrid_, row, column); });
    layOut(grids, "lbl8", Hint());
}

QString SignalReviewTab::Hint()
{
    return QStringLiteral(
        "价格为信号所在15分钟K线的收盘价；1根、4根、8根与收盘为其后的涨跌幅%，顺信号方向为正；"
        "日线信号只列不计");
}

void SignalReviewTab::query()
{
    if (!run_.start(date_->date()))
        return;
    sortedBy_.fill(-1);
    cancelButton_->setEnabled(true);
    progress_->setTextVisible(true);
    showStatus(QStringLiteral("正在复盘%1的信号……").arg(run_.date().toString(protocol::kDateFormat)));
}

void SignalReviewTab::cancel()
{
    run_.cancel();
}

void SignalReviewTab::exportSignals()
{
    if (context_.busy.busy())
        return;
    const QDate date = run_.date().isValid() ? run_.date() : date_->date();
    ExportGrid(QStringLiteral("Orvandel ") + date.toString(protocol::kDateFormat) +
                   QStringLiteral("信号复盘"),
               *signalGrid_);
}

void SignalReviewTab::showProgress()
{
    progress_->setRange(0, run_.repliesExpected());
    progress_->setValue(run_.repliesDone());
}

void SignalReviewTab::runProgressed()
{
    showProgress();
    followSignals();
    // Replies may come faster than tens of thousands of rows are written: the grids follow in a
    // turn of the event loop of their own, at most once per interval, and once more at the end.
    gridsBehind_ = true;
    if (gridPause_.isActive())
        return;
    const qint64 wait = sinceGridsShown_.isValid() ? kGridIntervalMs - sinceGridsShown_.elapsed() : 0;
    gridPause_.start(static_cast<int>(std::max<qint64>(0, wait)));
}

void SignalReviewTab::catchUpGrids()
{
    if (gridsBehind_)
        showGrids();
}

void SignalReviewTab::showGrids()
{
    gridsBehind_ = false;
    sinceGridsShown_.start();
    showSignals();
    showGroups(kindGrid_, features::GroupByKind(run_.signalList()));
    showGroups(varietyGrid_, features::GroupByVariety(run_.signalList()));
}

// The run changes a few signals a reply but may list tens of thousands: only the rows of signals
// that changed since the last reply are written anew, so that the work of each reply stays small.
void SignalReviewTab::followSignals()
{
    const std::vector<features::ReviewedSignal>& signalList = run_.signalList();
    const bool runOver = !run_.running();
    const auto count = static_cast<qsizetype>(signalList.size());
    if (signalRows_.size() > count) {
        signalRows_.clear();
        signalRowsFrom_.clear();
    }
    signalRows_.reserve(count);
    signalRowsFrom_.reserve(signalList.size());
    for (qsizetype i = 0; i < count; ++i) {
        const features::ReviewedSignal& signal = signalList[static_cast<std::size_t>(i)];
        const RowSource source{signal.state, runOver};
        if (i < signalRows_.size() && signalRowsFrom_[static_cast<std::size_t>(i)] == source)
            continue;
        GridRecord row;
        row.reserve(5 + static_cast<qsizetype>(signal.moves.moves.size()));
        row << signal.time << signal.varietyName << KindText(signal)
            << protocol::DirectionWord(signal.kind, signal.bullish) << PriceCell(signal, runOver);
        const bool measured = signal.state == features::ReviewedSignal::State::Measured;
        for (const std::optional<double>& move : signal.moves.moves)
            row << (measured ? MoveCell(move) : GridCell());
        if (i < signalRows_.size()) {
            signalRows_[i] = std::move(row);
            signalRowsFrom_[static_cast<std::size_t>(i)] = source;
        } else {
            signalRows_.push_back(std::move(row));
            signalRowsFrom_.push_back(source);
        }
    }
}

void SignalReviewTab::showSignals()
{
    signalGrid_->cells().setRecords(signalRows_);
    signalGrid_->showInOrder(sortedBy_[kSignalGrid]);
}

void SignalReviewTab::showGroups(GridView* grid, const std::vector<features::ReviewGroup>& groups)
{
    QList<GridRecord> rows;
    rows.reserve(static_cast<qsizetype>(groups.size()));
    for (const features::ReviewGroup& group : groups) {
        GridRecord row{group.name, QString::number(group.count)};
        for (const features::MoveTally& tally : group.tallies)
            row << GridCell(features::PercentText(tally.gainShare()))
                << GridCell(features::PercentText(tally.averageMove()));
        rows.push_back(std::move(row));
    }
    grid->cells().setRecords(std::move(rows));
    const int gridIndex = grid == kindGrid_ ? kKindGrid : kVarietyGrid;
    grid->showInOrder(sortedBy_[static_cast<std::size_t>(gridIndex)]);
}

void SignalReviewTab::runFinished(features::SignalReviewRun::Outcome outcome)
{
    cancelButton_->setEnabled(false);
    gridPause_.stop();
    showProgress();
    followSignals();
    showGrids();
    const int listed = static_cast<int>(run_.signalList().size());
    const int measured = MeasuredCount(run_.signalList());
    QString status;
    switch (outcome) {
    case features::SignalReviewRun::Outcome::Completed:
        status = QStringLiteral("复盘完成：共%1个信号，计算了%2个").arg(listed).arg(measured);
        break;
    case features::SignalReviewRun::Outcome::Cancelled:
        status = QStringLiteral("复盘已取消：共%1个信号，计算了%2个，汇总只含已计算的信号")
                     .arg(listed)
                     .arg(measured);
        break;
    case features::SignalReviewRun::Outcome::Stopped:
        // The list that stopped the run is the last one that failed.
        showStatus(run_.failedLists().isEmpty()
                       ? QStringLiteral("复盘中止")
                       : QStringLiteral("复盘中止：%1记录未能获取").arg(run_.failedLists().constLast()));
        if (dataTime_)
            dataTime_->failed();
        return;
    }
    if (dataTime_)
        dataTime_->fetched();
    if (!run_.failedLists().isEmpty())
        status += QStringLiteral("；记录获取失败：") + run_.failedLists().join(QStringLiteral("、"));
    if (!run_.failedVarieties().isEmpty())
        status += QStringLiteral("；图表获取失败：") + NamesText(run_.failedVarieties());
    // What was fetched is on show, but not all of it: the flag says so.
    if (dataTime_ && (!run_.failedLists().isEmpty() || !run_.failedVarieties().isEmpty()))
        dataTime_->failed();
    showStatus(status);
}

void SignalReviewTab::showStatus(const QString& status)
{
    if (hintLine_)
        hintLine_->setText(Hint() + QLatin1Char('\n') + status);
}

void SignalReviewTab::sortBy(int gridIndex, int column)
{
    const std::array<GridView*, 3> grids{signalGrid_, kindGrid_, varietyGrid_};
    sortedBy_[static_cast<std::size_t>(gridIndex)] = column;
    grids[static_cast<std::size_t>(gridIndex)]->sortByNumber(column);
}

} // namespace orvandel::stats
