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
#include "session/FreshnessLabel.h"
#include "session/Notices.h"
#include "ui_ChartTopBar.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace orvandel::chart {
namespace {

// Narrower, the legend would run into the clock (the left part of the top bar ends at 496).
constexpr int kNarrowestContent = std::max(ChartSection::kNarrowestWidth, 496 + 560);

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The picture of a legend entry, decoded by our own decoder, and the label as large as it.
void showPicture(QLabel* label, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QImage image = platform::DecodeJpeg(file.readAll());
    if (image.isNull())
        return;
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(image.size());
}

// The legend's entries as large as their texts, in the inks of the chart's lines, and its pictures.
void finishLegend(const Ui::ChartTopBar& form)
{
    const std::pair<QLabel*, QColor> entries[] = {
        {form.lbl_biaojistr, Qt::black},
        {form.lbl_zlx, QColor(engine::colour::pink)},
        {form.lbl_shx, QColor(engine::colour::blue)},
        {form.lbl_sgx, QColor(engine::colour::green)},
        {form.lbl_xgx, QColor(engine::colour::red)},
        {form.lbl1, Qt::black},
        {form.lbl_fq_d, Qt::black},
        {form.lbl_fq_k, Qt::black},
        {form.lbl_flstr, Qt::black},
    };
    for (const auto& [label, ink] : entries) {
        label->adjustSize();
        setTextColour(label, ink);
    }
    showPicture(form.img_v1, QStringLiteral(":/orvandel/legend/divergence-long.jpg"));
    showPicture(form.img_v2, QStringLiteral(":/orvandel/legend/divergence-short.jpg"));
    showPicture(form.img_v, QStringLiteral(":/orvandel/legend/volume-dot.jpg"));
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
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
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
    connect(clockTimer_, &QTimer::timeout, this, &ChartWindow::showClock);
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
    Ui::ChartTopBar form;
    form.setupUi(bar);

    datePicker_ = form.dtp1;
    // Tahoma at 16 pixels fits the designed width; its wider fallback faces need 14.
    datePicker_->setFont(platform::DesignedFont(platform::kTahoma, 14));

    queryButton_ = form.btn_qry;
    queryButton_->setIcon(queryIcon());
    queryButton_->setFont(platform::DesignedFont(platform::kYaHei, 14));
    // A light grey face through the palette, as a style sheet would draw it, but without one: a style
    // sheet hands the style a new palette for every paint, so each repaint of the count-down would
    // add another picture of the button to the application's pixmap cache.
    queryButton_->setPalette(buttonFace(queryButton_->palette(), QColor(222, 222, 222)));
    connect(queryButton_, &QPushButton::clicked, this, &ChartWindow::query);

    autoRefreshBox_ = form.chk_refresh;
    autoRefreshBox_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));
    autoRefreshBox_->adjustSize();
    connect(autoRefreshBox_, &QCheckBox::clicked, this, &ChartWindow::onAutoRefreshToggled);

    refreshCountdown_ = form.lbl_time;
    refreshCountdown_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));

    hideTablesBox_ = form.chk_hidetable;
    hideTablesBox_->setFont(platform::DesignedFont(platform::kNewSongTi, 12));
    hideTablesBox_->adjustSize();
    connect(hideTablesBox_, &QCheckBox::clicked, this, &ChartWindow::onHideTablesToggled);

    clock_ = form.lbl_currtime;
    clock_->setFont(platform::DesignedFont(platform::kYaHei, 24));

    // A size smaller than the boxes' text, so that it keeps clear of the clock.
    dataTime_ = form.lbl_datatime;
    dataTime_->setFont(platform::DesignedFont(platform::kNewSongTi, 11));

    connect(form.btn_querybs, &QPushButton::clicked, this, &ChartWindow::queryBatch);
    // What other programs hand over (receiveCopyData), hidden like the batch query's button.
    batchList_ = new QPlainTextEdit(this);
    batchList_->setObjectName(QStringLiteral("mmo_bs"));
    batchList_->resize(289, 627);
    batchList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    batchList_->hide();

    legend_ = form.pnl1;
    finishLegend(form);
    changeSummary_ = form.lbl_pingzhonghint;
    valueSummary_ = form.lbl_jiaoyihint;
    return bar;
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
    connect(feed_, &features::ChartFeed::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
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
    connect(feed_, &features::ChartFeed::batchDayStarted, fifteenMinuteSection_,
            &ChartSection::clearForBatch);
    connect(feed_, &features::ChartFeed::cooldownStarted, queryButton_,
            [this] { queryButton_->setEnabled(false); });
    connect(feed_, &features::ChartFeed::cooldown, this, &ChartWindow::showCooldown);
    connect(feed_, &features::ChartFeed::refreshCountdown, refreshCountdown_, [this](int secondsLeft) {
        refreshCountdown_->setText(QString::number(secondsLeft) + QLatin1Char('S'));
    });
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
    ChartSection& section =
        kind == engine::ChartKind::FifteenMinute ? *fifteenMinuteSection_ : *dayChartSection_;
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

void ChartWindow::showClock()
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
    const QDate day = DayOfCaption(dayChartSection_->slotLabel(slot)->text(),
                                   protocol::TradingDateOf(now.date(), now.time()));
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
