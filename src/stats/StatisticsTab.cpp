/*
 * Builds the statistics window's tabs on one base class. `StatisticsTab` owns a `StatisticsFeed`
 * made from the session and the busy window, and a top widget that each subclass fills with its
 * own form. `layOut` adds the hint bar and its data flag; every constructor calls it last, and the
 * queries need its `hintLine_` and `dataTime_`. Each subclass routes the feed's `answered` reply
 * into a filler for its grids. Each query checks `mayQuery`, empties the grids, clears the flag
 * and asks the feed. Clicking a variety cell emits `chartWanted` with the variety's name, its
 * catalogue code and a date mode.
 */
#include "stats/StatisticsTab.h"

#include "features/StatisticsFeed.h"
#include "platform/Clock.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/VarietyCatalogue.h"
#include "session/BusyWindow.h"
#include "session/FreshnessLabel.h"
#include "session/Notices.h"
#include "session/Session.h"
#include "stats/Fillers.h"
#include "stats/SpreadsheetExport.h"
#include "ui_DailyRankingBar.h"
#include "ui_HintBar.h"
#include "ui_MergedBar.h"
#include "ui_RecordBar.h"
#include "ui_VarietyRankingBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvandel::stats {
namespace {

// Today as the platform clock gives it, so a replaced clock moves every picker.
void ShowToday(QDateEdit* picker)
{
    picker->setDate(platform::Clock::current().now().date());
}

// The hint under both ranking grids.
QString RankingHint()
{
    return QStringLiteral(
        "正数代表北上看多量，负数代表南下看空量；多数情况涨跌与主力量方向呈正相关，与散户量呈负相关；\n"
        "本软件涨跌是相对开盘价计算，非昨日结算价；");
}

} // namespace

// The feed is a child of the tab, and any notice it raises is shown over this tab.
StatisticsTab::StatisticsTab(TabContext& context)
    : context_(context), feed_(new features::StatisticsFeed(context.session, context.busy, this)),
      top_(new QWidget(this))
{
    connect(feed_, &features::StatisticsFeed::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
}

// Nothing happens before `layOut` sets `hintLine_`. After that, the tab's own hint replaces
// whatever `mayQuery` wrote there.
void StatisticsTab::restoreHint()
{
    if (hintLine_)
        hintLine_->setText(hint_);
}

// The hint bar goes at the bottom, with the freshness label pushed to its right by a stretch. The
// feed's `fetched` and `failed` signals drive that label directly. In the column, the top bar and
// the hint bar keep their own heights, and the middle widget, at stretch 1, takes the rest.
void StatisticsTab::layOut(QWidget* middle, const char* hintName, const QString& hint)
{
    auto* bar = new QWidget(this);
    Ui::HintBar form;
    form.setupUi(bar);
    hintLine_ = form.hint;
    hint_ = hint;
    hintLine_->setObjectName(QLatin1String(hintName));
    hintLine_->setFont(platform::DesignedFont(platform::kYaHei, 12));
    hintLine_->setText(hint);
    dataTime_ = new session::FreshnessLabel(bar);
    dataTime_->setFont(platform::DesignedFont(platform::kYaHei, 12));
    connect(feed_, &features::StatisticsFeed::fetched, dataTime_, &session::FreshnessLabel::fetched);
    connect(feed_, &features::StatisticsFeed::failed, dataTime_, &session::FreshnessLabel::failed);
    form.hintLayout->addStretch();
    form.hintLayout->addWidget(dataTime_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top_);
    layout->addWidget(middle, 1);
    layout->addWidget(bar);
}

// While a signal review runs, every query and export is refused, and the hint line says so until
// `restoreHint`. Otherwise a request still in flight refuses silently.
bool StatisticsTab::mayQuery()
{
    if (context_.reviewRunning()) {
        hintLine_->setText(QStringLiteral("信号复盘进行中，请稍候"));
        return false;
    }
    return !context_.busy.busy();
}

// Row 0 is the header and only the kind's link column opens a chart. Column 0 must hold the
// record's time in the server's format; an unreadable time shows a message and opens nothing. Only
// hours and minutes reach the chart, so 09:35:20 asks for 09:35.
void StatisticsTab::openFromRecord(const GridView* grid, int row, int column)
{
    const QString name = grid->cellText(row, column);
    if (row < 1 || column != LinkColumn(grid->kind()) || name.isEmpty())
        return;
    const QString time = grid->cellText(row, 0);
    QDateTime signalTime;
    if (!session::ServerDateFormat().parse(time, &signalTime)) {
        platform::ShowInfoMessage(
            this, QStringLiteral("无法识别该记录的时间“%1”，不能打开%2的图表").arg(time, name));
        return;
    }
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    emit chartWanted({name, code,
                      features::ChartDateMode::signal(signalTime.date(),
                                                      signalTime.time().toString(QStringLiteral("hh:mm")))});
}

// A new query starts from an empty grid, so a failed or empty reply never leaves the previous
// query's rows on show.
void EmptyGrid(GridView* view)
{
    view->cells().clear();
    view->showInOrder(-1);
}

// The grid is reparented into a box captioned from UTF-8 text, with 2-pixel margins.
QGroupBox* NewGridBox(QWidget* parent, const char* boxName, const char* caption, GridView* grid)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(boxName));
    grid->setParent(box);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(grid);
    return box;
}

// Releasing a header caption sorts the grid by that column's numbers; selecting a cell may open a
// chart.
DailyRankingTab::DailyRankingTab(TabContext& context) : StatisticsTab(context)
{
    connect(feed_, &features::StatisticsFeed::answered, this, [this](const QJsonObject& reply) {
        FillDailyRanking(grid_->cells(), reply.value(protocol::field::data));
    });
    Ui::DailyRankingBar bar;
    bar.setupUi(topBar());
    date_ = bar.dtp1;
    ShowToday(date_);
    grid_ = new GridView(GridKind::DailyBoard, this);
    connect(bar.btn_tongji, &QPushButton::clicked, this, &DailyRankingTab::query);
    connect(bar.day_export, &QPushButton::clicked, this, &DailyRankingTab::exportGrid);
    connect(grid_->header(), &GridHeader::captionReleased, grid_, &GridView::sortByNumber);
    connect(grid_, &GridView::cellSelected, this, &DailyRankingTab::openChart);
    layOut(grid_, "lbl1", RankingHint());
}

void DailyRankingTab::query()
{
    if (!mayQuery())
        return;
    EmptyGrid(grid_);
    dataTime_->cleared();
    requestRanking(date_->date());
}

void DailyRankingTab::requestRanking(const QDate& date)
{
    feed_->request(
        protocol::DailyRankingRequest(context_.session.account().phone, date, protocol::DeviceId()));
}

// Goes through `mayQuery`, so no export is written while a review runs or a request is in flight.
void DailyRankingTab::exportGrid()
{
    if (!mayQuery())
        return;
    // The picker's date at the moment of the export, not that of the last query.
    ExportGrid(QStringLiteral("Orvandel ") + date_->date().toString(protocol::kDateFormat) +
                   QStringLiteral("净单量统计"),
               *grid_);
}

// Ranking rows carry no time, so the chart is asked for a whole given date instead of a signal
// moment.
void DailyRankingTab::openChart(int row, int column)
{
    const QString name = grid_->cellText(row, column);
    if (row < 1 || column != LinkColumn(GridKind::DailyBoard) || name.isEmpty())
        return;
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    // The picker's date as it is now, not the date of the last query.
    emit chartWanted({name, code, features::ChartDateMode::given(date_->date())});
}

// The variety box lists the catalogue's names in catalogue order and starts with no item and empty
// text, so a query does nothing until a known name is picked or typed.
VarietyDaysTab::VarietyDaysTab(TabContext& context) : StatisticsTab(context)
{
    connect(feed_, &features::StatisticsFeed::answered, this, [this](const QJsonObject& reply) {
        FillVarietyDays(grid_->cells(), reply.value(protocol::field::data));
    });
    Ui::VarietyRankingBar bar;
    bar.setupUi(topBar());
    varieties_ = bar.cbb_kindlist;
    // The field one types a variety's name into, named as its box is.
    varieties_->lineEdit()->setAccessibleName(varieties_->accessibleName());
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (int i = 0; i < catalogue.size(); ++i)
        varieties_->addItem(catalogue.nameAt(i));
    varieties_->setCurrentIndex(-1);
    varieties_->clearEditText();
    connect(bar.btn_tongji_s, &QPushButton::clicked, this, &VarietyDaysTab::query);
    connect(bar.day_export_s, &QPushButton::clicked, this, &VarietyDaysTab::exportGrid);
    grid_ = new GridView(GridKind::VarietyDays, this);
    layOut(grid_, "lbl3", RankingHint());
}

void VarietyDaysTab::query()
{
    if (!mayQuery())
        return;
    // An unknown or empty name gives an empty code, and the query returns without clearing the
    // grid, so the last result stays.
    const QString code =
        protocol::VarietyCatalogue::instance().codeOfName(varieties_->currentText().trimmed());
    if (code.isEmpty())
        return;
    EmptyGrid(grid_);
    dataTime_->cleared();
    requestDays(code);
}

void VarietyDaysTab::requestDays(const QString& varietyCode)
{
    feed_->request(
        protocol::VarietyDaysRequest(context_.session.account().phone, varietyCode, protocol::DeviceId()));
}

void VarietyDaysTab::exportGrid()
{
    if (!mayQuery())
        return;
    // The title uses the box's text untrimmed, as typed.
    ExportGrid(QStringLiteral("Orvandel ") + varieties_->currentText() + QStringLiteral("23日净单量统计"),
               *grid_);
}

// What tells the four record tabs apart.
struct RecordTab::Design
{
    GridKind kind;
    const char* caption;
    const char* pickerName;
    const char* dateButtonName;
    const char* latestButtonName;
    const char* hintName;
    protocol::RequestCode code;
    // Writes the reply's `data` value into the grid's model.
    bool (*fill)(GridModel&, const QJsonValue&);
    const char* hint;
};

// Linear search over four static entries. Any kind other than the four record kinds reaches
// `Q_UNREACHABLE`, so callers must pass one of them.
const RecordTab::Design& RecordTab::DesignOf(GridKind kind)
{
    static const Design designs[] = {
        {GridKind::LongShort, "多空信号", "dtp2", "btn_yjrecord", "btn_getyj30", "lbl6",
         protocol::RequestCode::LongShortSignals, &FillSignalRecords,
         "多空记录包含15分钟和日线级别信号（评分越高，一般越值得多，反之分越低，越值得空）\n"
         "日线不会主动推送提醒（因为大多数情况下日线出现信号后，会在第二个交易日存在回调的可能）"},
        {GridKind::TurningPoints, "拐点信号", "dtp3", "btn_gdrecord", "btn_getgd30", "lbl7",
         protocol::RequestCode::TurningPointSignals, &FillTurningPoints,
         "连续的超买或超卖后，若主力出现掉头，则将形成拐点；\n"
         "综合其它技术面一起分析可提高准确性。"},
        {GridKind::Needles, "避雷针与探底针", "dtp4", "btn_zhenrecord", "btn_getzhen30", "lbl2",
         protocol::RequestCode::NeedleSignals, &FillNeedles, "上轨的针是避雷针，下轨的针是探底针"},
        {GridKind::Breakouts, "放量突破", "dtp5", "btn_tuporecord", "btn_gettupo30", "lbl4",
         protocol::RequestCode::BreakoutSignals, &FillBreakouts,
         "放量突破代表主力集中力量往一个方向看，一般是市场有突发消息，或者市场情绪发生改变"},
    };
    for (const Design& design : designs)
        if (design.kind == kind)
            return design;
    Q_UNREACHABLE();
}

// `design_` refers into the static table, so it stays valid for the tab's whole life.
RecordTab::RecordTab(TabContext& context, GridKind kind) : StatisticsTab(context), design_(DesignOf(kind))
{
    connect(feed_, &features::StatisticsFeed::answered, this, [this](const QJsonObject& reply) {
        design_.fill(grid_->cells(), reply.value(protocol::field::data));
    });
    Ui::RecordBar bar;
    bar.setupUi(topBar());
    QDateEdit* picker = bar.picker;
    picker->setObjectName(QLatin1String(design_.pickerName));
    ShowToday(picker);
    bar.byDate->setObjectName(QLatin1String(design_.dateButtonName));
    bar.latest->setObjectName(QLatin1String(design_.latestButtonName));
    // The picker's date at the moment of the click, formatted with `kDateFormat`.
    connect(bar.byDate, &QPushButton::clicked, this,
            [this, picker] { query(picker->date().toString(protocol::kDateFormat)); });
    // The empty date asks the service for its latest records.
    connect(bar.latest, &QPushButton::clicked, this, [this] { query(QString()); });
    // Only the long/short tab notes that its records are of every frequency.
    if (kind == GridKind::LongShort)
        bar.lbl_record_hint->setFont(platform::DesignedFont(platform::kYaHei, 12));
    else
        delete bar.lbl_record_hint;
    grid_ = new GridView(kind, this);
    connect(grid_, &GridView::cellSelected, this,
            [this](int row, int column) { openFromRecord(grid_, row, column); });
    layOut(grid_, design_.hintName, QString::fromUtf8(design_.hint));
}

QString RecordTab::caption() const
{
    return QString::fromUtf8(design_.caption);
}

// An empty `date` asks for the latest records rather than a day's.
void RecordTab::query(const QString& date)
{
    if (!mayQuery())
        return;
    EmptyGrid(grid_);
    dataTime_->cleared();
    requestRecords(date);
}

void RecordTab::requestRecords(const QString& date)
{
    // The design's request code picks which of the four record lists the service returns.
    feed_->request(protocol::SignalRecordsRequest(design_.code, context_.session.account().phone, date,
                                                  protocol::DeviceId()));
}

// One reply fills both lists at once, long and short, from the same `data` value.
MergedTab::MergedTab(TabContext& context) : StatisticsTab(context)
{
    connect(feed_, &features::StatisticsFeed::answered, this, [this](const QJsonObject& reply) {
        FillMergedSignals(longGrid_->cells(), shortGrid_->cells(), reply.value(protocol::field::data));
    });
    Ui::MergedBar bar;
    bar.setupUi(topBar());
    date_ = bar.dtp6;
    ShowToday(date_);
    connect(bar.btn_hebing, &QPushButton::clicked, this, &MergedTab::query);

    auto* middle = new QWidget(this);
    auto* sideBySide = new QHBoxLayout(middle);
    sideBySide->setContentsMargins(0, 0, 0, 0);
    sideBySide->setSpacing(0);
    // Each grid is made without a parent, and `NewGridBox` takes it. The vertical scroll bar
    // always takes its space, whether or not the list overflows. Both boxes get stretch 1 and so
    // share the width equally.
    auto addList = [&](const char* boxName, const char* caption, GridKind kind) {
        auto* grid = new GridView(kind, nullptr);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        sideBySide->addWidget(NewGridBox(middle, boxName, caption, grid), 1);
        connect(grid, &GridView::cellSelected, this,
                [this, grid](int row, int column) { openFromRecord(grid, row, column); });
        return grid;
    };
    longGrid_ = addList("grp1", "多信号", GridKind::MergedLong);
    shortGrid_ = addList("grp2", "空信号", GridKind::MergedShort);

    layOut(middle, "lbl5", QStringLiteral("对多空数量进行对比，若差异很大，一定程度反应了多空情绪的变化"));
}

void MergedTab::query()
{
    if (!mayQuery())
        return;
    EmptyGrid(longGrid_);
    EmptyGrid(shortGrid_);
    // The two lists share one data flag.
    dataTime_->cleared();
    requestMerged(date_->date());
}

void MergedTab::requestMerged(const QDate& date)
{
    // The merged lists use the record request with their own code and the picker's date as text.
    feed_->request(
        protocol::SignalRecordsRequest(protocol::RequestCode::MergedSignals, context_.session.account().phone,
                                       date.toString(protocol::kDateFormat), protocol::DeviceId()));
}

} // namespace orvandel::stats
