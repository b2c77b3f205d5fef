#include "chart/ChartWindow.h"

#include "chart/ChartSection.h"
#include "chart/ChartTexts.h"
#include "chart/Logging.h"
#include "engine/drawing/Colours.h"
#include "features/ChartFeed.h"
#include "platform/Clock.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/JpegDecoder.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/Gbk.h"
#include "protocol/TradingCalendar.h"
#include "session/BusyWindow.h"
#include "session/Notices.h"
#include "session/FreshnessLabel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

namespace orvandel::chart {
namespace {

const QString kDateHint = QStringLiteral("注意:查询当日夜盘需选下个交易日");

// Narrower, the legend would run into the clock (the left part of the top bar ends at 496).
constexpr int kNarrowestContent = std::max(ChartSection::kNarrowestWidth, 496 + 560);

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QLabel* legendLabel(const QString& objectName, const QString& text, const QColor& colour, const QString& hint,
                    QWidget* parent, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->move(x, y);
    label->adjustSize();
    setTextColour(label, colour);
    if (!hint.isEmpty())
        label->setToolTip(hint);
    return label;
}

QLabel* legendPicture(const QString& objectName, const QString& resource, QWidget* parent, int x, int y)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(objectName);
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly)) {
        const QImage image = platform::DecodeJpeg(file.readAll());
        if (!image.isNull()) {
            picture->setPixmap(QPixmap::fromImage(image));
            picture->setFixedSize(image.size());
        }
    }
    picture->move(x, y);
    return picture;
}

// `palette` with the face of a button in `colour`, shaded around it as the style shades a button face.
QPalette buttonFace(QPalette palette, const QColor& colour)
{
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Light, colour.lighter(115));
    palette.setColor(QPalette::Midlight, colour.lighter(107));
    palette.setColor(QPalette::Dark, colour.darker(150));
    palette.setColor(QPalette::Shadow, colour.darker(300));
    return palette;
}

// A small magnifying glass for the query button.
QIcon queryIcon()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 90, 170), 2));
    painter.drawEllipse(QRectF(2, 2, 10, 10));
    painter.setPen(QPen(QColor(40, 90, 170), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11, 11), QPointF(16, 16));
    return QIcon(pixmap);
}

} // namespace

ChartWindow::ChartWindow(session::Session& session, QWidget* parent)
    : QMdiSubWindow(parent), feed_(new features::ChartFeed(session, this))
{
    setObjectName(QStringLiteral("f_chunjian"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(platform::DesignedFont(platform::kTahoma, 12));
    resize(kDesignedWidth, kDesignedHeight);

    scroll_ = new QScrollArea(this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width (its height stays its own), so nothing hides under
    // the scroll bar and the top bar reaches across a widened window.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->installEventFilter(this);

    content_ = new QWidget;
    content_->setMinimumWidth(kNarrowestContent);
    content_->installEventFilter(this);
    topBar_ = buildTopBar(content_);
    fifteenMinuteSection_ = new ChartSection(engine::ChartKind::FifteenMinute, content_);
    dayChartSection_ = new ChartSection(engine::ChartKind::TwentyThreeDay, content_);
    connect(dayChartSection_, &ChartSection::slotActivated, this, &ChartWindow::onDayChosen);
    for (ChartSection* section : {fifteenMinuteSection_, dayChartSection_}) {
        section->mainTable()->viewport()->installEventFilter(this);
        section->retailTable()->viewport()->installEventFilter(this);
    }
    layoutContent();
    scroll_->setWidget(content_);
    setWidget(scroll_);

    connectFeed();
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("tmr_currtime"));
    clockTimer_->setInterval(2000);
    connect(clockTimer_, &QTimer::timeout, this, &ChartWindow::onClockTick);
    clockTimer_->start();

    // The picker starts on today; the tables stay without cells until the first query.
    datePicker_->setDate(platform::Clock::current().now().date());
}

ChartWindow::~ChartWindow()
{
    qCInfo(lcChart).noquote() << "chart window of" << varietyCode_ << "closed";
}

QWidget* ChartWindow::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pnl_top"));
    bar->setGeometry(0, 0, ChartSection::kWidth, kTopBarHeight);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(212, 208, 200)); // the classic inactive-border grey
    bar->setPalette(p);

    datePicker_ = new platform::DatePicker(bar);
    datePicker_->setObjectName(QStringLiteral("dtp1"));
    datePicker_->setGeometry(19, 7, 113, 27);
    // Tahoma at 16 pixels fits the designed width; its wider fallback faces need 14.
    datePicker_->setFont(platform::DesignedFont(platform::kTahoma, 14));
    datePicker_->setCalendarPopup(true);
    datePicker_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    datePicker_->setToolTip(kDateHint);
    // Not focused by the wheel: passing over the picker, a notch scrolls the window (see eventFilter).
    datePicker_->setFocusPolicy(Qt::StrongFocus);

    queryButton_ = new QPushButton(QStringLiteral("查询"), bar);
    queryButton_->setObjectName(QStringLiteral("btn_qry"));
    queryButton_->setGeometry(142, 4, 83, 34);
    queryButton_->setDefault(true);
    queryButton_->setAutoDefault(true);
    queryButton_->setIcon(queryIcon());
    queryButton_->setFont(platform::DesignedFont(platform::kYaHei, 14));
    // A light grey face through the palette, as a style sheet would draw it, but without one: a style
    // sheet hands the style a new palette for every paint, so each repaint of the count-down would
    // add another picture of the button to the application's pixmap cache.
    queryButton_->setPalette(buttonFace(queryButton_->palette(), QColor(222, 222, 222)));
    queryButton_->setToolTip(kDateHint);
    connect(queryButton_, &QPushButton::clicked, this, &ChartWindow::query);

    autoRefreshBox_ = new QCheckBox(QStringLiteral("自动刷新"), bar);
    autoRefreshBox_->setObjectName(QStringLiteral("chk_refresh"));
    autoRefreshBox_->move(259, 4);
    autoRefreshBox_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));
    autoRefreshBox_->setToolTip(QStringLiteral("勾选后,交易时段内自动刷新"));
    autoRefreshBox_->adjustSize();
    connect(autoRefreshBox_, &QCheckBox::clicked, this, &ChartWindow::onAutoRefreshToggled);

    refreshCountdown_ = new QLabel(QStringLiteral("8S"), bar);
    refreshCountdown_->setObjectName(QStringLiteral("lbl_time"));
    refreshCountdown_->setGeometry(329, 6, 40, 14);
    refreshCountdown_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));

    hideTablesBox_ = new QCheckBox(QStringLiteral("隐藏分项表"), bar);
    hideTablesBox_->setObjectName(QStringLiteral("chk_hidetable"));
    hideTablesBox_->move(259, 23);
    hideTablesBox_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));
    hideTablesBox_->adjustSize();
    connect(hideTablesBox_, &QCheckBox::clicked, this, &ChartWindow::onHideTablesToggled);

    clock_ = new QLabel(QStringLiteral("12:00"), bar);
    clock_->setObjectName(QStringLiteral("lbl_currtime"));
    clock_->setGeometry(416, 6, 80, 30);
    clock_->setFont(platform::DesignedFont(platform::kYaHei, 24));
    clock_->setToolTip(QStringLiteral("当前时间"));

    // Under the count-down, in the gap between 隐藏分项表 and the clock; a size smaller than the
    // boxes' text, so that it keeps clear of the clock.
    dataTime_ = new session::FreshnessLabel(bar);
    dataTime_->setGeometry(343, 24, 70, 15);
    dataTime_->setFont(platform::DesignedFont(platform::kNewSongTi, 11));

    auto* batchQuery = new QPushButton(QStringLiteral("BS点位"), bar);
    batchQuery->setObjectName(QStringLiteral("btn_querybs"));
    batchQuery->hide();
    connect(batchQuery, &QPushButton::clicked, this, &ChartWindow::queryBatch);

    batchList_ = new QPlainTextEdit(this);
    batchList_->setObjectName(QStringLiteral("mmo_bs"));
    batchList_->resize(289, 627);
    batchList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    batchList_->hide();

    legend_ = buildLegend(bar);
    return bar;
}

QWidget* ChartWindow::buildLegend(QWidget* bar)
{
    auto* legend = new QWidget(bar);
    legend->setObjectName(QStringLiteral("pnl1"));
    legend->setGeometry(bar->width() - 560, 0, 560, kTopBarHeight);

    legendLabel(QStringLiteral("lbl_biaojistr"), QStringLiteral("标记含义："), Qt::black, {}, legend, 4, 4);
    legendLabel(QStringLiteral("lbl_zlx"), QStringLiteral("粉色线=主力净量"), QColor(engine::colour::pink),
                QStringLiteral("粉色线方向代表主力进攻方向，市场方向大多数情况由主力决定，少数情况会有对倒欺骗。"), legend, 72,
                4);
    legendLabel(QStringLiteral("lbl_shx"), QStringLiteral("蓝色线=散户净量"), QColor(engine::colour::blue),
                QStringLiteral("蓝色线方向代表散户进攻方向，散户一般情况是反向指标。"), legend, 180, 4);
    legendLabel(QStringLiteral("lbl_sgx"), QStringLiteral("--上轨"), QColor(engine::colour::green),
                QStringLiteral("上轨代表压力线"), legend, 4, 23);
    legendLabel(QStringLiteral("lbl_xgx"), QStringLiteral("--下轨"), QColor(engine::colour::red),
                QStringLiteral("下轨代表支撑线"), legend, 52, 23);
    legendLabel(QStringLiteral("lbl1"), QStringLiteral("--均线"), Qt::black,
                QStringLiteral("黑色曲线表示均线，均线意义：\n15分钟图中的均线是当日的加权均价，日线图中的均线是5日加权均价\n"
                               "均线也代表支撑或者压力，在放量快速突破均线后均线会变成重要的位置\n例如：\n"
                               "向上快速放量突破均线，后续就要逢低看多，\n反之快速放量向下突破均线，后续逢高看空。"),
                legend, 100, 23);
    legendPicture(QStringLiteral("img_v1"), QStringLiteral(":/orvandel/legend/divergence-long.jpg"), legend, 150, 22);
    legendLabel(QStringLiteral("lbl_fq_d"), QStringLiteral("分歧多"), Qt::black, QStringLiteral("有分歧，主力偏多"),
                legend, 182, 23);
    legendPicture(QStringLiteral("img_v2"), QStringLiteral(":/orvandel/legend/divergence-short.jpg"), legend, 222, 22);
    legendLabel(QStringLiteral("lbl_fq_k"), QStringLiteral("分歧空"), Qt::black, QStringLiteral("有分歧，主力偏空"),
                legend, 254, 23);
    legendPicture(QStringLiteral("img_v"), QStringLiteral(":/orvandel/legend/volume-dot.jpg"), legend, 296, 24);
    legendLabel(QStringLiteral("lbl_flstr"), QStringLiteral("放量"), Qt::black, {}, legend, 312, 23);

    auto* right = new QWidget(legend);
    right->setObjectName(QStringLiteral("pnl_rightstr"));
    right->setGeometry(560 - 208, 0, 208, kTopBarHeight);
    changeSummary_ = new QLabel(QStringLiteral("关注多种信号共振时的机会"), right);
    changeSummary_->setObjectName(QStringLiteral("lbl_pingzhonghint"));
    changeSummary_->setGeometry(4, 4, 204, 16);
    valueSummary_ = new QLabel(QStringLiteral("数据仅供参考，交易要谨慎！"), right);
    valueSummary_->setObjectName(QStringLiteral("lbl_jiaoyihint"));
    valueSummary_->setGeometry(4, 22, 204, 16);
    return legend;
}

void ChartWindow::layoutContent()
{
    fifteenMinuteSection_->move(0, kTopBarHeight);
    dayChartSection_->move(0, kTopBarHeight + fifteenMinuteSection_->height());
    content_->setFixedHeight(kTopBarHeight + fifteenMinuteSection_->height() + dayChartSection_->height());
    fitContentWidth();
}

void ChartWindow::fitContentWidth()
{
    const int width = content_->width();
    topBar_->resize(width, kTopBarHeight);
    legend_->move(width - legend_->width(), 0);
    fifteenMinuteSection_->resize(width, fifteenMinuteSection_->height());
    dayChartSection_->resize(width, dayChartSection_->height());
}

void ChartWindow::connectFeed()
{
    // A query or a batch is running; the window goes on meanwhile, so a click or a tick may come.
    new session::BusyCursor(this, feed_->request(), this);
    connect(feed_, &features::ChartFeed::notice, this, &session::ShowNotice);
    connect(feed_, &features::ChartFeed::chartsCleared, this, &ChartWindow::resetCharts);
    connect(feed_, &features::ChartFeed::chartReady, this, &ChartWindow::showChart);
    connect(feed_, &features::ChartFeed::dayChartFailed, dataTime_, &session::FreshnessLabel::failed);
    connect(feed_, &features::ChartFeed::fifteenMinuteChartEnded, this, [this](bool answered) {
        if (answered)
            dataTime_->fetched();
        else
            dataTime_->failed();
        showDaySummary();
    });
    connect(feed_, &features::ChartFeed::batchStarted, batchList_, &QPlainTextEdit::clear);
    connect(feed_, &features::ChartFeed::batchDayStarted, fifteenMinuteSection_, &ChartSection::clearForBatch);
    connect(feed_, &features::ChartFeed::cooldownStarted, queryButton_, [this] { queryButton_->setEnabled(false); });
    connect(feed_, &features::ChartFeed::cooldown, this, &ChartWindow::showCooldown);
    connect(feed_, &features::ChartFeed::refreshCountdown, refreshCountdown_,
            [this](int secondsLeft) { refreshCountdown_->setText(QString::number(secondsLeft) + QLatin1Char('S')); });
    connect(feed_, &features::ChartFeed::refreshDue, this, &ChartWindow::query);
}

void ChartWindow::setVariety(const QString& name, const QString& code)
{
    varietyName_ = name;
    varietyCode_ = code;
    feed_->setVarietyCode(code);
    setWindowTitle(name + ChartCaptionSuffix());
}

void ChartWindow::setDate(const QDate& date)
{
    datePicker_->setDate(date);
}

QDate ChartWindow::date() const
{
    return datePicker_->date();
}

void ChartWindow::hideHoverMarks()
{
    fifteenMinuteSection_->hideHover();
    dayChartSection_->hideHover();
}

void ChartWindow::resetCharts()
{
    fifteenMinuteSection_->reset();
    dayChartSection_->reset();
    dataTime_->cleared();
}

void ChartWindow::query()
{
    if (feed_->busy())
        return;
    hideHoverMarks();
    feed_->query(datePicker_->date());
}

void ChartWindow::showChart(engine::ChartKind kind, const engine::ChartResult& result, bool replacing)
{
    ChartSection& section = kind == engine::ChartKind::FifteenMinute ? *fifteenMinuteSection_ : *dayChartSection_;
    if (replacing)
        section.reset();
    section.apply(result);
}

void ChartWindow::showDaySummary()
{
    // The totals the fifteen-minute tables show: those of the last chart applied, or the zeros of
    // the reset when the request failed.
    const SubItemTableModel& main = fifteenMinuteSection_->mainTable()->counts();
    SubItemTotals totals;
    for (int row = 0; row < 4; ++row)
        totals.mainActions[static_cast<std::size_t>(row)] = main.number(row, engine::kTotalColumn);
    totals.mainNet = main.number(4, engine::kTotalColumn);
    totals.retailNet = fifteenMinuteSection_->retailTable()->counts().number(4, engine::kTotalColumn);
    const engine::ChartState& state = fifteenMinuteSection_->state();
    const DaySummary summary = ComputeDaySummary(state.volumeRatio, state.change, totals);
    fifteenMinuteSection_->volumeImage()->setToolTip(summary.volumeHint);
    changeSummary_->setText(summary.changeText);
    valueSummary_->setText(summary.valueText);
    setTextColour(valueSummary_, summary.valueColour);
    setTextColour(changeSummary_, summary.changeColour);
}

void ChartWindow::showCooldown(int secondsLeft)
{
    if (secondsLeft > 0) {
        queryButton_->setText(QStringLiteral("查询(%1)").arg(secondsLeft));
        return;
    }
    queryButton_->setText(QStringLiteral("查询"));
    queryButton_->setEnabled(true);
}

void ChartWindow::onAutoRefreshToggled()
{
    feed_->setAutoRefresh(autoRefreshBox_->isChecked());
    datePicker_->setDate(features::ChartFeed::RefreshDate());
    refreshCountdown_->setVisible(feed_->autoRefresh());
    rereadDataFlag();
}

void ChartWindow::rereadDataFlag()
{
    // Only while the window refreshes itself does data grow old: outside trading hours, or
    // without auto refresh, nothing newer is expected.
    dataTime_->setRefreshPeriod(feed_->refreshPeriod());
}

void ChartWindow::onClockTick()
{
    clock_->setText(platform::Clock::current().now().toString(QStringLiteral("HH:mm")));
    rereadDataFlag();
}

void ChartWindow::onHideTablesToggled()
{
    const bool hidden = hideTablesBox_->isChecked();
    setUpdatesEnabled(false);
    fifteenMinuteSection_->setTablesHidden(hidden);
    dayChartSection_->setTablesHidden(hidden);
    layoutContent();
    resize(width(), hidden ? 640 : 760);
    setUpdatesEnabled(true);
}

void ChartWindow::onDayChosen(int slot)
{
    // The day's fifteen-minute chart: the picker moves to that day and the window queries it,
    // unless the query button is still resting, when the user presses it once it is ready. The
    // 23-day chart always ends at the current trading date, whatever the picker says.
    const QDateTime now = platform::Clock::current().now();
    const QDate day =
        DayOfCaption(dayChartSection_->slotLabel(slot)->text(), protocol::TradingDateOf(now.date(), now.time()));
    if (!day.isValid())
        return;
    datePicker_->setDate(day);
    if (queryButton_->isEnabled())
        queryButton_->click();
}

void ChartWindow::queryBatch()
{
    feed_->queryBatch(datePicker_->date());
}

void ChartWindow::receiveCopyData(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    batchList_->appendPlainText(protocol::FromGbk(end < 0 ? data : data.left(end)));
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter queries from anywhere in the window, as the default button of a dialog would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && queryButton_->isEnabled()) {
        queryButton_->click();
        return;
    }
    QMdiSubWindow::keyPressEvent(event);
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize) {
        fitContentWidth();
        return false;
    }
    // The wheel over the window or any of its tables scrolls the window, 120 pixels a notch; the
    // date picker passes it on unless the user works in it.
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() - wheel->angleDelta().y());
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace orvandel::chart
