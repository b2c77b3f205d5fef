#include "chart/ChartSection.h"

#include "chart/ChartTexts.h"
#include "engine/SlotReadout.h"
#include "engine/drawing/ChartGeometry.h"
#include "engine/drawing/Painter.h"
#include "platform/widgets/Fonts.h"
#include "protocol/TradingCalendar.h"
#include "ui_DayChartSection.h"
#include "ui_FifteenMinuteSection.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace orvandel::chart {
namespace {

// Object names carry the chart's number: 1 for the fifteen-minute chart, 2 for the 23 days.
QString numbered(const char* prefix, engine::ChartKind kind, const char* suffix = "")
{
    return QString::fromLatin1(prefix) + QString::number(static_cast<int>(kind)) +
           QString::fromLatin1(suffix);
}

// The control of the section's form with this name.
template <typename Control> Control* formControl(const QWidget* section, const QString& name)
{
    auto* control = section->findChild<Control*>(name);
    Q_ASSERT_X(control, "ChartSection", qPrintable(name));
    return control;
}

} // namespace

ChartSection::ChartSection(engine::ChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    // The layout is the form's, one for each chart: the controls carry the chart's number in
    // their names, and only the fifteen-minute chart's slots are times.
    const bool fifteen = kind == engine::ChartKind::FifteenMinute;
    if (fifteen)
        Ui::FifteenMinuteSection().setupUi(this);
    else
        Ui::DayChartSection().setupUi(this);
    // The width follows the window; the charts and tables keep their designed sizes.
    setFixedHeight(kHeight);
    state_.kind = kind;
    mainCounts_ = new SubItemTableModel(kind, nullptr, this);
    retailCounts_ = new SubItemTableModel(kind, mainCounts_, this);

    paintGroup_ = formControl<QGroupBox>(this, numbered("grp_paint", kind));
    image_ = formControl<QLabel>(this, numbered("img", kind));
    image_->installEventFilter(this);
    volume_ = formControl<QLabel>(this, numbered("img_vol", kind));

    // The hover readout and the selected slot's cursor let the mouse through to the chart, so the
    // readout works across them.
    hoverLine_ = formControl<QLabel>(this, numbered("lbl_line", kind));
    hoverLine_->setAttribute(Qt::WA_TranslucentBackground);
    hoverLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverText_ = formControl<QLabel>(this, numbered("lbl_hint", kind));
    hoverText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cursor_ = formControl<QWidget>(this, numbered("slot_cursor", kind));
    cursor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_ = formControl<QLabel>(this, numbered("slot_readout", kind));
    readout_->setFont(platform::DesignedFont(platform::kYaHei, 12));

    // A click on the chart or its volume strip selects a slot and takes the keys that step on.
    setFocusPolicy(Qt::ClickFocus);
    // What a screen reader says of the chart: its title, and the selected slot's readout, which
    // it speaks again at each step of the cursor.
    setAccessibleName(paintGroup_->title());
    image_->setAccessibleName(paintGroup_->title());
    volume_->installEventFilter(this);

    valuePanel_ = formControl<QWidget>(this, numbered("pnl_gailv", kind));
    auto* help = formControl<QLabel>(this, fifteen ? QStringLiteral("lbl11") : QStringLiteral("lbl14"));
    QFont helpFont = platform::DesignedFont(platform::kYaHei, 14);
    helpFont.setUnderline(true);
    help->setFont(helpFont);

    const QFont boxFont = platform::DesignedFont(platform::kSongTi, 14);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        auto* label = formControl<QLabel>(this, QString::fromLatin1(fifteen ? "lbl_t" : "lbl_s") +
                                                    QString::number(slot));
        label->setText(defaultCaption(slot));
        slotLabels_[static_cast<std::size_t>(slot - 1)] = label;

        auto* box = formControl<QLineEdit>(this, QString::fromLatin1(fifteen ? "Edit" : "edt") +
                                                     QString::number(slot));
        box->setFont(boxFont);
        box->setTextMargins(0, 0, 0, 0);
        boxes_[static_cast<std::size_t>(slot - 1)] = box;
        nameValueBox(slot);
    }

    mainGroup_ = formControl<QGroupBox>(this, numbered("grp", kind, "_z"));
    mainTable_ = formControl<SubItemTableView>(this, numbered("rzlist", kind, "1"));
    mainTable_->showCounts(kind, mainCounts_);
    retailGroup_ = formControl<QGroupBox>(this, numbered("grp", kind, "_s"));
    retailTable_ = formControl<SubItemTableView>(this, numbered("rzlist", kind, "2"));
    retailTable_->showCounts(kind, retailCounts_);
    // The tables are read by the titles of their groups.
    mainTable_->setAccessibleName(mainGroup_->title());
    retailTable_->setAccessibleName(retailGroup_->title());
}

QString ChartSection::defaultCaption(int slot) const
{
    return kind_ == engine::ChartKind::FifteenMinute ? protocol::SlotCaption(slot)
                                                     : engine::kDayCaptionPlaceholder;
}

// A value box is read with its slot: "21:15 多空值 79.6".
void ChartSection::nameValueBox(int slot)
{
    valueBox(slot)->setAccessibleName(slotLabel(slot)->text() + QStringLiteral(" 多空值"));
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
    for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
        slotLabel(slot)->setText(defaultCaption(slot));
        nameValueBox(slot);
    }
    mainCounts_->resetCaptions();
    retailCounts_->resetCaptions();
}

void ChartSection::apply(const engine::ChartResult& result)
{
    // Columns that the tables reached; the rest stay as the reset left them. A slot whose retail
    // items could not be read still shows its main-force column.
    mainCounts_->showColumns(result.mainTable, result.mainColumnsFilled, result.seriesAnalysed);
    retailCounts_->showColumns(result.retailTable, result.tablesFilled, result.seriesAnalysed);
    for (int slot = 1; slot <= result.tablesFilled; ++slot) {
        slotLabel(slot)->setText(result.slotLabels[static_cast<std::size_t>(slot - 1)]);
        nameValueBox(slot);
    }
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
        describe({});
        return;
    }
    cursor_->move(kImageLeft + engine::ChartGeometry::slotX(selectedSlot_), kImageTop);
    const QString line = engine::ReadoutLine(*readout);
    describe(line);
    readout_->setText(QFontMetrics(readout_->font()).elidedText(line, Qt::ElideRight, readout_->width()));
    readout_->setToolTip(line);
    cursor_->show();
    cursor_->raise();
    readout_->show();
}

void ChartSection::describe(const QString& readout)
{
    // Qt tells the screen reader of the change, which speaks it: the readout is what the step of
    // the cursor was for.
    setAccessibleDescription(readout);
    image_->setAccessibleDescription(readout);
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
