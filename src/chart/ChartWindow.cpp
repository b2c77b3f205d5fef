#include "chart/ChartWindow.h"

#include "chart/ChartRequests.h"
#include "chart/ChartTexts.h"
#include "platform/Clock.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/JpegDecoder.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/Gbk.h"
#include "protocol/TradingCalendar.h"

#include <QApplication>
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

namespace orvandel::chart {
namespace {

const QString kDateHint = QStringLiteral("注意:查询当日夜盘需选下个交易日");
const QString kWeekendRefusal = QStringLiteral("不要选择周末！");

QFont windowsFont(const char* face, int pixels)
{
    return platform::WindowsFont(QString::fromUtf8(face), pixels);
}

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

ChartWindow::ChartWindow(QWidget* parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("f_chunjian"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(windowsFont(platform::kTahoma, 12));
    resize(kDesignedWidth, kDesignedHeight);

    scroll_ = new QScrollArea(this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->installEventFilter(this);

    content_ = new QWidget;
    buildTopBar(content_);
    pnl_table1 = new ChartSection(engine::kFifteenMinuteKind, content_);
    pnl_table2 = new ChartSection(engine::kTwentyThreeDayKind, content_);
    for (ChartSection* section : {pnl_table1, pnl_table2}) {
        section->mainTable()->viewport()->installEventFilter(this);
        section->retailTable()->viewport()->installEventFilter(this);
    }
    layoutContent();
    scroll_->setWidget(content_);
    setWidget(scroll_);

    tmr_btn_jg = new QTimer(this);
    tmr_btn_jg->setInterval(1000);
    connect(tmr_btn_jg, &QTimer::timeout, this, &ChartWindow::tmr_btn_jgTimer);
    tmr_auto = new QTimer(this);
    tmr_auto->setInterval(1000);
    connect(tmr_auto, &QTimer::timeout, this, &ChartWindow::tmr_autoTimer);
    tmr_currtime = new QTimer(this);
    tmr_currtime->setInterval(2000);
    connect(tmr_currtime, &QTimer::timeout, this, &ChartWindow::tmr_currtimeTimer);
    tmr_currtime->start();

    // FormCreate: the picker starts on today; the tables stay without cells until the first query.
    dtp1->setDate(platform::Clock::current().now().date());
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

    dtp1 = new QDateEdit(bar);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setGeometry(19, 7, 113, 27);
    // Tahoma at 16 pixels fits the designed width; its wider fallback faces need 14.
    dtp1->setFont(windowsFont(platform::kTahoma, 14));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtp1->setToolTip(kDateHint);

    btn_qry = new QPushButton(QStringLiteral("查询"), bar);
    btn_qry->setObjectName(QStringLiteral("btn_qry"));
    btn_qry->setGeometry(142, 4, 83, 34);
    btn_qry->setDefault(true);
    btn_qry->setAutoDefault(true);
    btn_qry->setIcon(queryIcon());
    btn_qry->setFont(windowsFont(platform::kYaHei, 14));
    btn_qry->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(222,222,222); }"));
    btn_qry->setToolTip(kDateHint);
    connect(btn_qry, &QPushButton::clicked, this, &ChartWindow::btn_qryClick);

    chk_refresh = new QCheckBox(QStringLiteral("自动刷新"), bar);
    chk_refresh->setObjectName(QStringLiteral("chk_refresh"));
    chk_refresh->move(259, 4);
    chk_refresh->setFont(windowsFont(platform::kNewSongTi, 12));
    chk_refresh->setToolTip(QStringLiteral("勾选后,交易时段内自动刷新"));
    chk_refresh->adjustSize();
    connect(chk_refresh, &QCheckBox::clicked, this, &ChartWindow::chk_refreshClick);

    lbl_time = new QLabel(QStringLiteral("8S"), bar);
    lbl_time->setObjectName(QStringLiteral("lbl_time"));
    lbl_time->setGeometry(329, 6, 40, 14);
    lbl_time->setFont(windowsFont(platform::kNewSongTi, 12));

    chk_hidetable = new QCheckBox(QStringLiteral("隐藏分项表"), bar);
    chk_hidetable->setObjectName(QStringLiteral("chk_hidetable"));
    chk_hidetable->move(259, 23);
    chk_hidetable->setFont(windowsFont(platform::kNewSongTi, 12));
    chk_hidetable->adjustSize();
    connect(chk_hidetable, &QCheckBox::clicked, this, &ChartWindow::chk_hidetableClick);

    lbl_currtime = new QLabel(QStringLiteral("12:00"), bar);
    lbl_currtime->setObjectName(QStringLiteral("lbl_currtime"));
    lbl_currtime->setGeometry(416, 6, 80, 30);
    lbl_currtime->setFont(windowsFont(platform::kYaHei, 24));
    lbl_currtime->setToolTip(QStringLiteral("当前时间"));

    btn_querybs = new QPushButton(QStringLiteral("BS点位"), bar);
    btn_querybs->setObjectName(QStringLiteral("btn_querybs"));
    btn_querybs->hide();
    connect(btn_querybs, &QPushButton::clicked, this, &ChartWindow::btn_querybsClick);

    mmo_bs = new QPlainTextEdit(this);
    mmo_bs->setObjectName(QStringLiteral("mmo_bs"));
    mmo_bs->resize(289, 627);
    mmo_bs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo_bs->hide();

    buildLegend(bar);
    return bar;
}

QWidget* ChartWindow::buildLegend(QWidget* bar)
{
    auto* legend = new QWidget(bar);
    legend->setObjectName(QStringLiteral("pnl1"));
    legend->setGeometry(bar->width() - 560, 0, 560, kTopBarHeight);

    legendLabel(QStringLiteral("lbl_biaojistr"), QStringLiteral("标记含义："), Qt::black, {}, legend, 4, 4);
    legendLabel(QStringLiteral("lbl_zlx"), QStringLiteral("粉色线=主力净量"), QColor(255, 0, 255),
                QStringLiteral("粉色线方向代表主力进攻方向，市场方向大多数情况由主力决定，少数情况会有对倒欺骗。"), legend, 72,
                4);
    legendLabel(QStringLiteral("lbl_shx"), QStringLiteral("蓝色线=散户净量"), QColor(0, 0, 255),
                QStringLiteral("蓝色线方向代表散户进攻方向，散户一般情况是反向指标。"), legend, 180, 4);
    legendLabel(QStringLiteral("lbl_sgx"), QStringLiteral("--上轨"), QColor(0, 128, 0),
                QStringLiteral("上轨代表压力线"), legend, 4, 23);
    legendLabel(QStringLiteral("lbl_xgx"), QStringLiteral("--下轨"), QColor(255, 0, 0),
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
    lbl_pingzhonghint = new QLabel(QStringLiteral("关注多种信号共振时的机会"), right);
    lbl_pingzhonghint->setObjectName(QStringLiteral("lbl_pingzhonghint"));
    lbl_pingzhonghint->setGeometry(4, 4, 204, 16);
    lbl_jiaoyihint = new QLabel(QStringLiteral("数据仅供参考，交易要谨慎！"), right);
    lbl_jiaoyihint->setObjectName(QStringLiteral("lbl_jiaoyihint"));
    lbl_jiaoyihint->setGeometry(4, 22, 204, 16);
    return legend;
}

void ChartWindow::layoutContent()
{
    pnl_table1->move(0, kTopBarHeight);
    pnl_table2->move(0, kTopBarHeight + pnl_table1->height());
    content_->setFixedSize(ChartSection::kWidth, kTopBarHeight + pnl_table1->height() + pnl_table2->height());
}

void ChartWindow::HideHoverMarks()
{
    pnl_table1->hideHover();
    pnl_table2->hideHover();
}

void ChartWindow::ResetCharts()
{
    pnl_table1->reset();
    pnl_table2->reset();
}

void ChartWindow::btn_qryClick()
{
    HideHoverMarks();
    const QDate date = dtp1->date();
    if (protocol::IsWeekend(date)) {
        platform::ShowInfoMessage(kWeekendRefusal);
        return;
    }

    // One repaint for the whole query instead of one per label, box and picture.
    setUpdatesEnabled(false);
    tmr_btn_jg->start();
    btn_qry->setEnabled(false);
    ResetCharts();

    if (!Fetch23DayChart(*pnl_table2, VarietyCode, AutoRefresh).isEmpty()) {
        Fetch15MinuteChart(*pnl_table1, VarietyCode, date, AutoRefresh);

        const SubItemTableWidget* main = pnl_table1->mainTable();
        const QString totals[4] = {main->cellText(0, engine::kTotalColumn), main->cellText(1, engine::kTotalColumn),
                                   main->cellText(2, engine::kTotalColumn), main->cellText(3, engine::kTotalColumn)};
        const DaySummary summary =
            ComputeDaySummary(pnl_table1->state().volumeRatio, pnl_table1->state().change, totals,
                              main->cellText(4, engine::kTotalColumn),
                              pnl_table1->retailTable()->cellText(4, engine::kTotalColumn));
        pnl_table1->volumeImage()->setToolTip(summary.volumeHint);
        lbl_pingzhonghint->setText(summary.changeText);
        lbl_jiaoyihint->setText(summary.valueText);
        setTextColour(lbl_jiaoyihint, summary.valueColour);
        setTextColour(lbl_pingzhonghint, summary.changeColour);
    }
    setUpdatesEnabled(true);
}

void ChartWindow::tmr_btn_jgTimer()
{
    const int n = 5 - btnTag_;
    btn_qry->setText(QStringLiteral("查询(%1)").arg(n));
    ++btnTag_;
    if (n <= 0) {
        btn_qry->setText(QStringLiteral("查询"));
        tmr_btn_jg->stop();
        btn_qry->setEnabled(true);
        btnTag_ = 0;
    }
}

void ChartWindow::chk_refreshClick()
{
    AutoRefresh = chk_refresh->isChecked();
    if (AutoRefresh)
        tmr_auto->start();
    else
        tmr_auto->stop();
    const QDateTime now = platform::Clock::current().now();
    dtp1->setDate(protocol::SignalTradingDate(now.date(), now.toString(QStringLiteral("HH:mm")),
                                              QStringLiteral("20:30")));
    lbl_time->setVisible(AutoRefresh);
}

void ChartWindow::tmr_autoTimer()
{
    if (!AutoRefresh || protocol::IsOutsideTradingHours())
        return;
    const int n = 8 - autoTag_;
    lbl_time->setText(QString::number(n) + QLatin1Char('S'));
    ++autoTag_;
    if (n <= 0) {
        autoTag_ = 0;
        btn_qryClick();
    }
}

void ChartWindow::tmr_currtimeTimer()
{
    lbl_currtime->setText(platform::Clock::current().now().toString(QStringLiteral("HH:mm")));
}

void ChartWindow::chk_hidetableClick()
{
    const bool hidden = chk_hidetable->isChecked();
    setUpdatesEnabled(false);
    pnl_table1->setTablesHidden(hidden);
    pnl_table2->setTablesHidden(hidden);
    layoutContent();
    resize(width(), hidden ? 640 : 760);
    setUpdatesEnabled(true);
}

void ChartWindow::btn_querybsClick()
{
    ResetCharts();
    mmo_bs->clear();
    const QDate today = platform::Clock::current().now().date();
    for (QDate date = dtp1->date(); date <= today; date = date.addDays(1)) {
        if (protocol::IsWeekend(date))
            continue;
        QApplication::processEvents();
        pnl_table1->clearForBatch();
        Fetch15MinuteChart(*pnl_table1, VarietyCode, date, AutoRefresh);
    }
}

void ChartWindow::CopyDataReceived(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    mmo_bs->appendPlainText(protocol::FromGbk(end < 0 ? data : data.left(end)));
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter queries from anywhere in the window, as the default button of a dialog would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btn_qry->isEnabled()) {
        btn_qry->click();
        return;
    }
    QMdiSubWindow::keyPressEvent(event);
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over the window or any of its tables scrolls the window, 120 pixels a notch.
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() - wheel->angleDelta().y());
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace orvandel::chart
