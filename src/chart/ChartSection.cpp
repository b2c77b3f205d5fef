#include "chart/ChartSection.h"

#include "chart/ChartTexts.h"
#include "engine/SlotReadout.h"
#include "engine/drawing/ChartGeometry.h"
#include "engine/drawing/Painter.h"
#include "platform/widgets/Fonts.h"
#include "protocol/TradingCalendar.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvandel::chart {
namespace {

constexpr int kSectionWidth = ChartSection::kWidth;
constexpr int kPaintGroupHeight = 246;
constexpr int kValuePanelHeight = 34;
constexpr int kMainGroupHeight = 88;
constexpr int kRetailGroupHeight = 74;
// The slot readout shares the chart frame's caption row, right of the caption.
constexpr int kReadoutLeft = 96;
constexpr int kReadoutHeight = 14;
const QColor kSelectionColour(0x1f, 0x3f, 0x8f);

const QString kHelpHint = QStringLiteral("多空值解释：\n>55，表示看多，值越大看多力量越大\n"
                                         "<45，表示看空，值越小看空力量越大\n45~55之间没有参考意义");

// Object names carry the chart's number: 1 for the fifteen-minute chart, 2 for the 23 days.
QString numbered(const char* prefix, engine::ChartKind kind, const char* suffix = "")
{
    return QString::fromLatin1(prefix) + QString::number(static_cast<int>(kind)) + QString::fromLatin1(suffix);
}

// The hover line: dashes in the text colour across the label's whole width, through its second
// row (the row of the mouse), the rest see-through. Painted rather than typed as dashes, whose
// glyphs would decide how far the line reaches.
class DashedLine : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText), 1);
        pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

} // namespace

ChartSection::ChartSection(engine::ChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const bool fifteen = kind == engine::ChartKind::FifteenMinute;
    setObjectName(numbered("pnl_table", kind));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The width follows the window; the charts and tables keep their designed sizes.
    setFixedHeight(kHeight);
    resize(kSectionWidth, kHeight);
    state_.kind = kind;
    mainCounts_ = new SubItemTableModel(kind, nullptr, this);
    retailCounts_ = new SubItemTableModel(kind, mainCounts_, this);

    paintGroup_ = new QGroupBox(fifteen ? QStringLiteral("15分钟曲线") : QStringLiteral("近23日曲线"), this);
    paintGroup_->setObjectName(numbered("grp_paint", kind));
    paintGroup_->setGeometry(0, 0, kSectionWidth, kPaintGroupHeight);

    image_ = new QLabel(paintGroup_);
    image_->setObjectName(numbered("img", kind));
    image_->setGeometry(kImageLeft, kImageTop, engine::kChartWidth, engine::kChartHeight);
    image_->setMouseTracking(true);
    image_->installEventFilter(this);

    auto* rule = new QLabel(paintGroup_);
    rule->setGeometry(kImageLeft, kImageTop + engine::kChartHeight, engine::kVolumeWidth, 1);
    rule->setStyleSheet(QStringLiteral("background-color: black;"));

    volume_ = new QLabel(paintGroup_);
    volume_->setObjectName(numbered("img_vol", kind));
    volume_->setGeometry(kImageLeft, kImageTop + engine::kChartHeight + 1, engine::kVolumeWidth,
                         engine::kVolumeHeight);
    if (!fifteen)
        volume_->setToolTip(QStringLiteral("统计时段内主力的成交总量\n量越大，证明多空主力博弈越激烈"));

    auto* volumeCaption = new QLabel(QStringLiteral("量"), paintGroup_);
    volumeCaption->setObjectName(fifteen ? QStringLiteral("lbl19") : QStringLiteral("lbl20"));
    volumeCaption->setGeometry(kImageLeft + engine::kVolumeWidth + 4, kImageTop + engine::kChartHeight + 8, 20, 16);
    volumeCaption->setToolTip(fifteen ? QStringLiteral("主力成交量\n统计时段内主力的成交总量\n量越大，证明多空主力博弈越激烈")
                                      : QStringLiteral("主力成交量"));

    // The hover readout sits over the image but lets the mouse through to it.
    hoverLine_ = new DashedLine(paintGroup_);
    hoverLine_->setObjectName(numbered("lbl_line", kind));
    hoverLine_->setGeometry(kImageLeft, kImageTop, 1010, 4);
    hoverLine_->setAttribute(Qt::WA_TranslucentBackground);
    hoverLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverLine_->hide();

    hoverText_ = new QLabel(paintGroup_);
    hoverText_->setObjectName(numbered("lbl_hint", kind));
    hoverText_->setGeometry(988, kImageTop, 56, 28);
    hoverText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverText_->hide();

    // The selected slot's cursor runs down the chart and its volume strip; the mouse passes
    // through it to the chart, so the hover readout works across it.
    cursor_ = new QWidget(paintGroup_);
    cursor_->setObjectName(numbered("slot_cursor", kind));
    cursor_->setGeometry(kImageLeft, kImageTop, 1, engine::kChartHeight + 1 + engine::kVolumeHeight);
    cursor_->setAutoFillBackground(true);
    QPalette cursorColour = cursor_->palette();
    cursorColour.setColor(QPalette::Window, kSelectionColour);
    cursor_->setPalette(cursorColour);
    cursor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cursor_->hide();

    readout_ = new QLabel(paintGroup_);
    readout_->setObjectName(numbered("slot_readout", kind));
    readout_->setGeometry(kReadoutLeft, 0, kSectionWidth - kReadoutLeft - 12, kReadoutHeight);
    readout_->setFont(platform::DesignedFont(platform::kYaHei, 12));
    readout_->setAutoFillBackground(true); // covers the frame's line behind the text
    QPalette readoutColours = readout_->palette();
    readoutColours.setColor(QPalette::Window, Qt::white);
    readoutColours.setColor(QPalette::WindowText, kSelectionColour);
    readout_->setPalette(readoutColours);
    readout_->hide();

    // A click on the chart or its volume strip selects a slot and takes the keys that step on.
    setFocusPolicy(Qt::ClickFocus);
    volume_->installEventFilter(this);

    valuePanel_ = new QWidget(this);
    valuePanel_->setObjectName(numbered("pnl_gailv", kind));
    valuePanel_->setGeometry(0, kPaintGroupHeight, kSectionWidth, kValuePanelHeight);

    auto* help = new QLabel(QStringLiteral("？"), valuePanel_);
    help->setObjectName(fifteen ? QStringLiteral("lbl11") : QStringLiteral("lbl14"));
    help->setGeometry(6, 8, 22, 22);
    QFont helpFont = platform::DesignedFont(platform::kYaHei, 14);
    helpFont.setUnderline(true);
    help->setFont(helpFont);
    help->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    help->setToolTip(kHelpHint);

    const QFont boxFont = platform::DesignedFont(platform::kSongTi, 14);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        auto* label = new QLabel(defaultCaption(slot), valuePanel_);
        label->setObjectName(QString::fromLatin1(fifteen ? "lbl_t" : "lbl_s") + QString::number(slot));
        label->setGeometry(40 + 42 * (slot - 1), 1, 40, 14);
        if (fifteen && slot <= 6)
            label->setToolTip(QStringLiteral("夜盘时间是前一交易日时间"));
        slotLabels_[static_cast<std::size_t>(slot - 1)] = label;

        auto* box = new QLineEdit(valuePanel_);
        box->setObjectName(QString::fromLatin1(fifteen ? "Edit" : "edt") + QString::number(slot));
        box->setGeometry(34 + 42 * (slot - 1), 15, 39, 18);
        box->setReadOnly(true);
        box->setFont(boxFont);
        box->setFocusPolicy(Qt::NoFocus);
        box->setTextMargins(0, 0, 0, 0);
        boxes_[static_cast<std::size_t>(slot - 1)] = box;
    }

    mainGroup_ = new QGroupBox(fifteen ? QStringLiteral("主力量分项") : QStringLiteral("23日主力量分项"), this);
    mainGroup_->setObjectName(fifteen ? QStringLiteral("grp1_z") : QStringLiteral("grp2_z"));
    mainGroup_->setGeometry(0, kPaintGroupHeight + kValuePanelHeight, kSectionWidth, kMainGroupHeight);
    mainTable_ = new SubItemTableView(numbered("rzlist", kind, "1"), kind, mainCounts_, mainGroup_);
    mainTable_->setGeometry(4, 15, 1050, kMainGroupHeight - 17);

    retailGroup_ = new QGroupBox(fifteen ? QStringLiteral("散户量分项") : QStringLiteral("23日散户量分项"), this);
    retailGroup_->setObjectName(fifteen ? QStringLiteral("grp1_s") : QStringLiteral("grp2_s"));
    retailGroup_->setGeometry(0, kPaintGroupHeight + kValuePanelHeight + kMainGroupHeight, kSectionWidth,
                              kRetailGroupHeight);
    retailTable_ = new SubItemTableView(numbered("rzlist", kind, "2"), kind, retailCounts_, retailGroup_);
    retailTable_->setGeometry(4, 15, 1050, kRetailGroupHeight - 17);
}

QString ChartSection::defaultCaption(int slot) const
{
    return kind_ == engine::ChartKind::FifteenMinute ? protocol::SlotCaption(slot)
                                               : engine::kDayCaptionPlaceholder;
}

void ChartSection::clearForBatch()
{
    mainCounts_->resetCells();
    retailCounts_->resetCells();
    for (QLineEdit* box : boxes_)
        box->clear();
    image_->clear();
    analysis_ = {};
    showSelection();
}

void ChartSection::reset()
{
    clearForBatch();
    volume_->clear();
    pictures_.clear();
    state_.scale = 1.0;
    state_.kind = kind_;
    for (int slot = 1; slot <= engine::kSlotCount; ++slot)
        slotLabel(slot)->setText(defaultCaption(slot));
    mainCounts_->resetCaptions();
    retailCounts_->resetCaptions();
}

void ChartSection::apply(const engine::ChartResult& result)
{
    // Columns that the tables reached; the rest stay as the reset left them. A slot whose retail
    // items could not be read still shows its main-force column.
    mainCounts_->showColumns(result.mainTable, result.mainColumnsFilled, result.seriesAnalysed);
    retailCounts_->showColumns(result.retailTable, result.tablesFilled, result.seriesAnalysed);
    for (int slot = 1; slot <= result.tablesFilled; ++slot)
        slotLabel(slot)->setText(result.slotLabels[static_cast<std::size_t>(slot - 1)]);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        const engine::ValueBox& box = result.boxes[static_cast<std::size_t>(slot - 1)];
        if (!box.touched)
            continue;
        QLineEdit* edit = valueBox(slot);
        edit->setText(box.text);
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, QColor::fromRgb(box.colour));
        edit->setPalette(p);
    }
    if (!result.displayList.empty()) {
        pictures_ = result.displayList;
        paintPictures(true, true);
    }
    state_ = result.state;
    analysis_ = result;
    showSelection();
}

void ChartSection::selectSlot(int slot)
{
    selectedSlot_ = slot >= 1 && slot <= engine::kSlotCount ? slot : 0;
    showSelection();
}

void ChartSection::showSelection()
{
    const std::optional<engine::SlotReadout> readout = engine::ReadSlot(analysis_, selectedSlot_);
    if (!readout) {
        cursor_->hide();
        readout_->hide();
        return;
    }
    cursor_->move(kImageLeft + engine::ChartGeometry::slotX(selectedSlot_), kImageTop);
    const QString line = engine::ReadoutLine(*readout);
    readout_->setText(QFontMetrics(readout_->font()).elidedText(line, Qt::ElideRight, readout_->width()));
    readout_->setToolTip(line);
    cursor_->show();
    cursor_->raise();
    readout_->show();
}

void ChartSection::keyPressEvent(QKeyEvent* event)
{
    const int last = engine::NearestAnalysedSlot(analysis_, engine::kSlotCount);
    if (last == 0) { // nothing to step through
        QWidget::keyPressEvent(event);
        return;
    }
    const int first = engine::NearestAnalysedSlot(analysis_, 1);
    const bool shown = engine::ReadSlot(analysis_, selectedSlot_).has_value();
    switch (event->key()) {
    case Qt::Key_Left:
        selectSlot(shown ? engine::StepAnalysedSlot(analysis_, selectedSlot_, -1) : last);
        return;
    case Qt::Key_Right:
        selectSlot(shown ? engine::StepAnalysedSlot(analysis_, selectedSlot_, 1) : first);
        return;
    case Qt::Key_Home:
        selectSlot(first);
        return;
    case Qt::Key_End:
        selectSlot(last);
        return;
    case Qt::Key_Escape:
        if (shown) {
            selectSlot(0);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a day opens something; otherwise Enter goes on to the window, which queries.
        if (shown && kind_ == engine::ChartKind::TwentyThreeDay) {
            emit slotActivated(selectedSlot_);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ChartSection::paintPictures(bool chart, bool volume)
{
    // On a high-density screen the pictures get as many pixels as the screen shows for them; the
    // pixmaps carry the ratio, so the labels still show them at their logical size.
    const engine::ChartImages images = engine::PaintChart(pictures_, image_->devicePixelRatioF());
    if (chart)
        image_->setPixmap(QPixmap::fromImage(images.chart));
    if (volume)
        volume_->setPixmap(QPixmap::fromImage(images.volume));
}

bool ChartSection::event(QEvent* event)
{
    // Moved to a screen of another density: the pictures on show are painted again for it.
    if (event->type() == QEvent::ScreenChangeInternal && !pictures_.empty()) {
        const qreal ratio = image_->devicePixelRatioF();
        const bool chart = !image_->pixmap().isNull() && image_->pixmap().devicePixelRatio() != ratio;
        const bool volume = !volume_->pixmap().isNull() && volume_->pixmap().devicePixelRatio() != ratio;
        if (chart || volume)
            paintPictures(chart, volume);
    }
    return QWidget::event(event);
}

void ChartSection::hideHover()
{
    hoverLine_->hide();
    hoverText_->hide();
}

void ChartSection::setTablesHidden(bool hidden)
{
    mainGroup_->setVisible(!hidden);
    retailGroup_->setVisible(!hidden);
    setFixedHeight(hidden ? kHeightWithoutTables : kHeight);
}

void ChartSection::resizeEvent(QResizeEvent* event)
{
    // The frames and strips span the section; what they hold stays where it was designed.
    const std::array<QWidget*, 4> strips{paintGroup_, valuePanel_, mainGroup_, retailGroup_};
    for (QWidget* strip : strips)
        strip->resize(width(), strip->height());
    QWidget::resizeEvent(event);
}

void ChartSection::hoverAt(int x, int y)
{
    const HoverReadout readout =
        ComputeHoverReadout(state_.scale, state_.base, x, y, image_->width(), image_->height(), kImageTop);
    if (!readout.visible) {
        hideHover();
        return;
    }
    hoverLine_->move(hoverLine_->x(), readout.lineTop);
    if (readout.textChanged) {
        // The label shows the line break as a new line; a bare carriage return would draw as a box.
        hoverText_->setText(QString(readout.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        hoverText_->move(hoverText_->x(), readout.textTop);
        QPalette p = hoverText_->palette();
        p.setColor(QPalette::WindowText, readout.colour);
        hoverText_->setPalette(p);
    }
    hoverLine_->show();
    hoverText_->show();
    hoverLine_->raise();
    hoverText_->raise();
}

bool ChartSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == image_ && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        hoverAt(move->position().toPoint().x(), move->position().toPoint().y());
    }
    if ((watched == image_ || watched == volume_) && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            const double step = engine::ChartGeometry::slotX(1);
            const int nearest = static_cast<int>(std::lround(press->position().x() / step));
            setFocus(Qt::MouseFocusReason);
            if (const int slot = engine::NearestAnalysedSlot(analysis_, nearest); slot != 0)
                selectSlot(slot);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvandel::chart
