#include "stats/StatisticsWindow.h"

#include "chart/ChartWindowOpener.h"
#include "platform/Clock.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/VarietyCatalogue.h"
#include "session/FreshnessLabel.h"
#include "session/Session.h"
#include "stats/ColouredTabs.h"
#include "stats/Fillers.h"
#include "stats/SignalReviewTab.h"
#include "stats/SpreadsheetExport.h"
#include "stats/StatisticsRequest.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvandel::stats {
namespace {

constexpr int kMergedTab = 6;

QFont yaHei(int pixels)
{
    return platform::WindowsFont(QString::fromUtf8(platform::kYaHei), pixels);
}

// The top bar of a new tab page, for the tab's form to fill.
QWidget* newTopBar()
{
    return new QWidget(new QWidget);
}

void ShowToday(QDateEdit* picker)
{
    picker->setDate(platform::Clock::current().now().date());
}

QWidget* newPage(QWidget* top, QWidget* middle, QWidget* bottom)
{
    QWidget* page = top->parentWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(middle, 1);
    layout->addWidget(bottom);
    return page;
}

// The hint under both ranking grids.
QString RankingHint()
{
    return QStringLiteral(
        "正数代表北上看多量，负数代表南下看空量；多数情况涨跌与主力量方向呈正相关，与散户量呈负相关；\n"
        "本软件涨跌是相对开盘价计算，非昨日结算价；");
}

} // namespace

QStringList CaptionsOf(GridKind kind)
{
    switch (kind) {
    case GridKind::DailyBoard:
    case GridKind::VarietyDays:
        return {kind == GridKind::DailyBoard ? QStringLiteral("品  种") : QStringLiteral("日  期"),
                QStringLiteral("开盘价"),
                QStringLiteral("收盘价"),
                QStringLiteral("主力净量"),
                QStringLiteral("散户净量"),
                QStringLiteral("量  差"),
                QStringLiteral("涨幅 %")};
    case GridKind::LongShort:
        return {QStringLiteral("发生时间"), QStringLiteral("品  种"), QStringLiteral("信  号"),
                QStringLiteral("评  分"),   QStringLiteral("类  型"), QStringLiteral("建  议")};
    case GridKind::ReviewSignals:
        return {QStringLiteral("时间"), QStringLiteral("品种"), QStringLiteral("信号"),
                QStringLiteral("方向"), QStringLiteral("价格"), QStringLiteral("1根"),
                QStringLiteral("4根"),  QStringLiteral("8根"),  QStringLiteral("收盘")};
    case GridKind::ReviewKinds:
    case GridKind::ReviewVarieties:
        return {kind == GridKind::ReviewKinds ? QStringLiteral("类型") : QStringLiteral("品种"),
                QStringLiteral("信号数"),   QStringLiteral("1根胜率"),  QStringLiteral("1根均幅"),
                QStringLiteral("4根胜率"),  QStringLiteral("4根均幅"),  QStringLiteral("8根胜率"),
                QStringLiteral("8根均幅"),  QStringLiteral("收盘胜率"), QStringLiteral("收盘均幅")};
    default:
        return {QStringLiteral("发生时间"), QStringLiteral("品  种"), QStringLiteral("信  号")};
    }
}

QGroupBox* NewGridBox(QWidget* parent, const char* boxName, const char* caption, GridView* grid)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(boxName));
    grid->setParent(box);
    grid->cells().setHeader(CaptionsOf(grid->kind()));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(grid);
    return box;
}

QString StatisticsWindow::Caption()
{
    return QStringLiteral("期货主连 主力与散户净量统计 数据由-Orvandel") + QLatin1Char(' ') +
           QLatin1String(session::kHomePage) + QStringLiteral("-提供");
}

StatisticsWindow::StatisticsWindow(session::Session& session, QWidget* parent)
    : QMdiSubWindow(parent), session_(session)
{
    setObjectName(QStringLiteral("Tf_tongji"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window's frame: a slim title bar with the system menu, a minimise box and no maximise
    // box; it stays resizable. The style reaches this window's frame only, not its contents.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* frameStyle = new ToolWindowFrameStyle;
    frameStyle->setParent(this);
    setStyle(frameStyle);
    setWindowTitle(Caption());
    setFont(yaHei(16));

    pages_ = new ColouredTabWidget(this);
    pages_->setObjectName(QStringLiteral("page_ctr"));
    setWidget(pages_);

    dailyGrid_ =
        new GridView(QStringLiteral("grid"), GridKind::DailyBoard, std::vector<int>(7, 100), 23, 20, nullptr);
    pages_->addTab(buildDailyRankingTab(), QStringLiteral(" 日总榜"));

    varietyGrid_ = new GridView(QStringLiteral("grid2"), GridKind::VarietyDays,
                                {116, 91, 87, 100, 100, 100, 100}, 25, 19, nullptr);
    pages_->addTab(buildVarietyDaysTab(), QStringLiteral(" 单品种"));

    const std::vector<int> recordWidths{193, 74, 70};
    pages_->addTab(
        buildRecordTab(
            "dtp2",
            new GridView(QStringLiteral("grid3"), GridKind::LongShort, {193, 74, 70, 68, 69, 244}, 25, 19,
                         nullptr),
            "btn_yjrecord", "btn_getyj30", protocol::RequestCode::LongShortSignals, &FillSignalRecords,
            "多空记录包含15分钟和日线级别信号（评分越高，一般越值得多，反之分越低，越值得空）\n"
            "日线不会主动推送提醒（因为大多数情况下日线出现信号后，会在第二个交易日存在回调的可能）"),
        QStringLiteral("多空信号"));
    pages_->addTab(buildRecordTab("dtp3",
                                  new GridView(QStringLiteral("grid4"), GridKind::TurningPoints, recordWidths,
                                               25, 19, nullptr),
                                  "btn_gdrecord", "btn_getgd30", protocol::RequestCode::TurningPointSignals,
                                  &FillTurningPoints,
                                  "连续的超买或超卖后，若主力出现掉头，则将形成拐点；\n"
                                  "综合其它技术面一起分析可提高准确性。"),
                   QStringLiteral("拐点信号"));
    pages_->addTab(buildRecordTab("dtp4",
                                  new GridView(QStringLiteral("grid5"), GridKind::Needles, recordWidths, 25,
                                               19, nullptr),
                                  "btn_zhenrecord", "btn_getzhen30", protocol::RequestCode::NeedleSignals,
                                  &FillNeedles, "上轨的针是避雷针，下轨的针是探底针"),
                   QStringLiteral("避雷针与探底针"));
    pages_->addTab(
        buildRecordTab(
            "dtp5",
            new GridView(QStringLiteral("grid6"), GridKind::Breakouts, recordWidths, 25, 19, nullptr),
            "btn_tuporecord", "btn_gettupo30", protocol::RequestCode::BreakoutSignals, &FillBreakouts,
            "放量突破代表主力集中力量往一个方向看，一般是市场有突发消息，或者市场情绪发生改变"),
        QStringLiteral("放量突破"));
    pages_->addTab(buildMergedTab(), QStringLiteral("合并信号统计"));
    pages_->addTab(buildReviewTab(), QStringLiteral("信号复盘"));
    pages_->setCurrentIndex(kMergedTab);

    resize(kWidth, kHeight);
}

QWidget* StatisticsWindow::buildDailyRankingTab()
{
    QWidget* top = newTopBar();
    Ui::DailyRankingBar bar;
    bar.setupUi(top);
    dailyDate_ = bar.dtp1;
    ShowToday(dailyDate_);
    connect(bar.btn_tongji, &QPushButton::clicked, this, &StatisticsWindow::queryDailyRanking);
    connect(bar.day_export, &QPushButton::clicked, this, &StatisticsWindow::exportDailyRanking);
    connect(dailyGrid_->header(), &GridHeader::captionReleased, this, &StatisticsWindow::sortDailyRanking);
    connect(dailyGrid_, &GridView::cellSelected, this, &StatisticsWindow::openFromDailyRanking);
    return newRankingPage(top, dailyGrid_, "lbl1");
}

QWidget* StatisticsWindow::buildVarietyDaysTab()
{
    QWidget* top = newTopBar();
    Ui::VarietyRankingBar bar;
    bar.setupUi(top);
    varieties_ = bar.cbb_kindlist;
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (int i = 0; i < catalogue.size(); ++i)
        varieties_->addItem(catalogue.nameAt(i));
    varieties_->setCurrentIndex(-1);
    varieties_->clearEditText();
    connect(bar.btn_tongji_s, &QPushButton::clicked, this, &StatisticsWindow::queryVarietyDays);
    connect(bar.day_export_s, &QPushButton::clicked, this, &StatisticsWindow::exportVarietyDays);
    return newRankingPage(top, varietyGrid_, "lbl3");
}

QWidget* StatisticsWindow::newRankingPage(QWidget* top, GridView* grid, const char* hintName)
{
    QWidget* page = top->parentWidget();
    grid->setParent(page);
    grid->cells().setHeader(CaptionsOf(grid->kind()));
    return newPage(top, grid, newHintBar(page, grid, hintName, RankingHint()));
}

// The hint line under a tab's grid, named by the tab, with the grid's data flag at its right end.
QWidget* StatisticsWindow::newHintBar(QWidget* page, const GridView* grid, const char* labelName,
                                      const QString& hint)
{
    auto* bar = new QWidget(page);
    Ui::HintBar form;
    form.setupUi(bar);
    form.hint->setObjectName(QLatin1String(labelName));
    form.hint->setFont(yaHei(12));
    form.hint->setText(hint);
    auto* dataTime = new session::FreshnessLabel(bar);
    dataTime->setFont(yaHei(12));
    form.hintLayout->addStretch();
    form.hintLayout->addWidget(dataTime);
    dataTimes_.insert(grid, dataTime);
    hintLines_.insert(grid, {form.hint, hint});
    return bar;
}

QWidget* StatisticsWindow::buildRecordTab(const char* pickerName, GridView* grid, const char* dateButtonName,
                                          const char* latestButtonName, protocol::RequestCode code,
                                          bool (*fill)(GridModel&, const QJsonValue&), const char* hint)
{
    QWidget* top = newTopBar();
    Ui::RecordBar bar;
    bar.setupUi(top);
    QDateEdit* picker = bar.picker;
    picker->setObjectName(QLatin1String(pickerName));
    ShowToday(picker);
    bar.byDate->setObjectName(QLatin1String(dateButtonName));
    bar.latest->setObjectName(QLatin1String(latestButtonName));
    connect(bar.byDate, &QPushButton::clicked, this,
            [=, this] { queryRecords(grid, code, picker->date().toString(protocol::kDateFormat), fill); });
    // The empty date asks the service for its latest records.
    connect(bar.latest, &QPushButton::clicked, this, [=, this] { queryRecords(grid, code, QString(), fill); });
    // Only the long/short tab notes that its records are of every frequency.
    if (grid->kind() == GridKind::LongShort)
        bar.lbl_record_hint->setFont(yaHei(12));
    else
        delete bar.lbl_record_hint;
    QWidget* page = top->parentWidget();
    grid->setParent(page);
    grid->cells().setHeader(CaptionsOf(grid->kind()));
    connect(grid, &GridView::cellSelected, this,
            [this, grid](int row, int column) { openFromRecord(grid, row, column); });

    static const char* const kLabelNames[] = {"lbl6", "lbl7", "lbl2", "lbl4"};
    const int index = static_cast<int>(grid->kind()) - static_cast<int>(GridKind::LongShort);
    return newPage(top, grid, newHintBar(page, grid, kLabelNames[index], QString::fromUtf8(hint)));
}

QWidget* StatisticsWindow::buildMergedTab()
{
    QWidget* top = newTopBar();
    Ui::MergedBar bar;
    bar.setupUi(top);
    mergedDate_ = bar.dtp6;
    ShowToday(mergedDate_);
    connect(bar.btn_hebing, &QPushButton::clicked, this, &StatisticsWindow::queryMergedSignals);

    QWidget* page = top->parentWidget();
    auto* middle = new QWidget(page);
    auto* sideBySide = new QHBoxLayout(middle);
    sideBySide->setContentsMargins(0, 0, 0, 0);
    sideBySide->setSpacing(0);
    auto addList = [&](const char* boxName, const char* caption, GridView*& grid, const char* gridName,
                       GridKind kind) {
        grid = new GridView(QLatin1String(gridName), kind, {193, 74, 70}, 25, 19, nullptr);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        sideBySide->addWidget(NewGridBox(middle, boxName, caption, grid), 1);
        connect(grid, &GridView::cellSelected, this,
                [this, grid](int row, int column) { openFromRecord(grid, row, column); });
    };
    addList("grp1", "多信号", longGrid_, "gd_duo", GridKind::MergedLong);
    addList("grp2", "空信号", shortGrid_, "gd_kong", GridKind::MergedShort);

    return newPage(top, middle,
                   newHintBar(page, longGrid_, "lbl5",
                              QStringLiteral("对多空数量进行对比，若差异很大，一定程度反应了多空情绪的变化")));
}

QWidget* StatisticsWindow::buildReviewTab()
{
    QWidget* top = newTopBar();
    QWidget* page = top->parentWidget();
    review_ = new SignalReviewTab(session_, busy_, top, page);
    connect(&review_->run(), &SignalReviewRun::finished, this, &StatisticsWindow::restoreHints);
    GridView* grid = review_->signalGrid();
    QWidget* bottom = newHintBar(page, grid, "lbl8", SignalReviewTab::Hint());
    // The review writes its own hint line.
    review_->showStatusIn(hintLines_.take(grid).label, dataTimes_.value(grid));
    connect(grid, &GridView::cellSelected, this,
            [this, grid](int row, int column) { openFromRecord(grid, row, column); });
    return newPage(top, review_->grids(), bottom);
}

// A review holds the window's one request for as long as it runs, which can be minutes: a press on
// another tab meanwhile is answered in that tab's hint line rather than passing in silence.
bool StatisticsWindow::heldByReview(const GridView* grid)
{
    if (!review_->run().running())
        return false;
    hintLines_.value(grid).label->setText(QStringLiteral("信号复盘进行中，请稍候"));
    return true;
}

void StatisticsWindow::restoreHints()
{
    for (const HintLine& line : std::as_const(hintLines_))
        line.label->setText(line.text);
}

void StatisticsWindow::queryDailyRanking()
{
    if (heldByReview(dailyGrid_) || busy_.busy())
        return;
    GridModel& grid = dailyGrid_->cells();
    emptyGrid(dailyGrid_);
    StatisticsRequest(
        session_, busy_, *dataTimes_.value(dailyGrid_),
        protocol::DailyRankingRequest(session_.account().phone, dailyDate_->date(), protocol::DeviceId()),
        [&grid](const QJsonObject& reply) { FillDailyRanking(grid, reply.value(protocol::field::data)); });
}

void StatisticsWindow::queryVarietyDays()
{
    if (heldByReview(varietyGrid_) || busy_.busy())
        return;
    const QString code =
        protocol::VarietyCatalogue::instance().codeOfName(varieties_->currentText().trimmed());
    if (code.isEmpty())
        return;
    GridModel& grid = varietyGrid_->cells();
    emptyGrid(varietyGrid_);
    StatisticsRequest(
        session_, busy_, *dataTimes_.value(varietyGrid_),
        protocol::VarietyDaysRequest(session_.account().phone, code, protocol::DeviceId()),
        [&grid](const QJsonObject& reply) { FillVarietyDays(grid, reply.value(protocol::field::data)); });
}

void StatisticsWindow::queryRecords(GridView* view, protocol::RequestCode code, const QString& date,
                                    bool (*fill)(GridModel&, const QJsonValue&))
{
    if (heldByReview(view) || busy_.busy())
        return;
    GridModel& grid = view->cells();
    emptyGrid(view);
    StatisticsRequest(
        session_, busy_, *dataTimes_.value(view),
        protocol::SignalRecordsRequest(code, session_.account().phone, date, protocol::DeviceId()),
        [&grid, fill](const QJsonObject& reply) { fill(grid, reply.value(protocol::field::data)); });
}

void StatisticsWindow::queryMergedSignals()
{
    if (heldByReview(longGrid_) || busy_.busy())
        return;
    emptyGrid(longGrid_);
    emptyGrid(shortGrid_);
    StatisticsRequest(
        session_, busy_, *dataTimes_.value(longGrid_),
        protocol::SignalRecordsRequest(protocol::RequestCode::MergedSignals, session_.account().phone,
                                       mergedDate_->date().toString(protocol::kDateFormat),
                                       protocol::DeviceId()),
        [this](const QJsonObject& reply) {
            FillMergedSignals(longGrid_->cells(), shortGrid_->cells(), reply.value(protocol::field::data));
        });
}

// Before a query: the grid's cells and what its data flag said of them go together.
void StatisticsWindow::emptyGrid(GridView* view)
{
    view->cells().clearCells();
    view->cells().setHeader(CaptionsOf(view->kind()));
    // The merged lists share the long list's flag.
    if (session::FreshnessLabel* dataTime = dataTimes_.value(view))
        dataTime->cleared();
}

void StatisticsWindow::exportDailyRanking()
{
    if (heldByReview(dailyGrid_) || busy_.busy())
        return;
    // The picker's date at the moment of the export, not that of the last query.
    ExportGrid(QStringLiteral("Orvandel ") + dailyDate_->date().toString(protocol::kDateFormat) +
                   QStringLiteral("净单量统计"),
               *dailyGrid_);
}

void StatisticsWindow::exportVarietyDays()
{
    if (heldByReview(varietyGrid_) || busy_.busy())
        return;
    ExportGrid(QStringLiteral("Orvandel ") + varieties_->currentText() + QStringLiteral("23日净单量统计"),
               *varietyGrid_);
}

void StatisticsWindow::sortDailyRanking(int column)
{
    dailyGrid_->sortByNumber(column);
}

void StatisticsWindow::openFromDailyRanking(int row, int column)
{
    const QString name = dailyGrid_->cellText(row, column);
    if (row < 1 || column != LinkColumn(GridKind::DailyBoard) || name.isEmpty())
        return;
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    // The picker's date as it is now, not the date of the last query.
    chart::OpenChartWindow(mdiArea(), session_, name, code, features::ChartDateMode::given(dailyDate_->date()));
}

void StatisticsWindow::openFromRecord(const GridView* grid, int row, int column)
{
    const QString name = grid->cellText(row, column);
    if (row < 1 || column != LinkColumn(grid->kind()) || name.isEmpty())
        return;
    const QString time = grid->cellText(row, 0);
    QDateTime signalTime;
    if (!session::ServerDateFormat().parse(time, &signalTime)) {
        platform::ShowInfoMessage(QStringLiteral("无法识别该记录的时间“%1”，不能打开%2的图表").arg(time, name));
        return;
    }
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    chart::OpenChartWindow(
        mdiArea(), session_, name, code,
        features::ChartDateMode::signal(signalTime.date(), signalTime.time().toString(QStringLiteral("hh:mm"))));
}

} // namespace orvandel::stats
