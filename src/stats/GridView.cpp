#include "stats/GridView.h"

#include "platform/widgets/Fonts.h"
#include "protocol/SignalWire.h"
#include "stats/Fillers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace orvandel::stats {
namespace {

// The kind of signal a record grid lists; its direction words colour the cells.
std::optional<protocol::SignalKind> KindListed(GridKind kind)
{
    switch (kind) {
    case GridKind::LongShort:
        return protocol::SignalKind::LongShort;
    case GridKind::TurningPoints:
        return protocol::SignalKind::TurningPoint;
    case GridKind::Needles:
        return protocol::SignalKind::Needle;
    case GridKind::Breakouts:
        return protocol::SignalKind::Breakout;
    default:
        return std::nullopt;
    }
}

constexpr int kSignalColumn = 2;

// The first column of the review's summaries with a share of gains.
constexpr int kSummaryFirstShareColumn = 2;

CellLook InkOfNumber(const QString& text)
{
    const double value = NumericReading(text);
    if (value > 0)
        return {kInkBullish, false};
    if (value < 0)
        return {kInkBearish, false};
    return {};
}

// The direction words of every kind of signal, the review listing them all in one column.
CellLook InkOfDirection(const QString& text)
{
    for (const auto kind : {protocol::SignalKind::LongShort, protocol::SignalKind::TurningPoint,
                            protocol::SignalKind::Needle, protocol::SignalKind::Breakout}) {
        if (text == protocol::DirectionWord(kind, true))
            return {kInkBullish, false};
        if (text == protocol::DirectionWord(kind, false))
            return {kInkBearish, false};
    }
    return {};
}

CellLook LookOfReviewCell(GridKind kind, int column, const QString& text)
{
    if (kind == GridKind::ReviewSignals) {
        if (column == review_column::kDirection)
            return InkOfDirection(text);
        if (column == review_column::kPrice) {
            bool number = false;
            text.toDouble(&number);
            return number || text.isEmpty() ? CellLook{} : CellLook{kInkNote, false};
        }
        return column >= review_column::kFirstMove ? InkOfNumber(text) : CellLook{};
    }
    // The summaries: a share of gains, then an average move, for each distance; the averages take
    // the colour of their sign.
    const bool averageColumn = column > kSummaryFirstShareColumn && (column - kSummaryFirstShareColumn) % 2 == 1;
    return averageColumn ? InkOfNumber(text) : CellLook{};
}

} // namespace

int LinkColumn(GridKind kind)
{
    switch (kind) {
    case GridKind::DailyBoard:
        return 0;
    case GridKind::VarietyDays:
    case GridKind::ReviewKinds:
    case GridKind::ReviewVarieties:
        return -1;
    default:
        return 1;
    }
}

CellLook LookOfCell(GridKind kind, int row, int column, const QString& text)
{
    if (row < 1)
        return {};
    if (column == LinkColumn(kind))
        return {kInkLink, true};
    switch (kind) {
    case GridKind::DailyBoard:
    case GridKind::VarietyDays:
        return column == kChangeColumn ? InkOfNumber(text) : CellLook{};
    case GridKind::MergedLong:
        return column == kSignalColumn ? CellLook{kInkBullish, false} : CellLook{};
    case GridKind::MergedShort:
        return column == kSignalColumn ? CellLook{kInkBearish, false} : CellLook{};
    case GridKind::ReviewSignals:
    case GridKind::ReviewKinds:
    case GridKind::ReviewVarieties:
        return LookOfReviewCell(kind, column, text);
    default:
        break;
    }
    const std::optional<protocol::SignalKind> listed = KindListed(kind);
    if (!listed)
        return {};
    if (text == protocol::DirectionWord(*listed, true))
        return {kInkBullish, false};
    if (text == protocol::DirectionWord(*listed, false))
        return {kInkBearish, false};
    return {};
}

QFont CellFont(const QFont& gridFont, bool underlined)
{
    QFont font = gridFont;
    font.setPointSize(12);
    font.setUnderline(underlined);
    // Names, times and numbers need no complex shaping; skipping it takes a tenth off drawing a
    // full grid.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void PaintCell(QPainter& painter, const QRect& rect, const QFont& cellFont, const QColor& background,
               const CellLook& look, const QString& text)
{
    painter.fillRect(rect, background);
    if (text.isEmpty())
        return;
    painter.setFont(cellFont);
    painter.setPen(QColor::fromRgb(look.ink));
    // One line from the cell's top left; the painter's clip stops a long text at the cell's edge.
    // Drawn at a point, the text skips the layout of a formatted box, which a full grid feels.
    painter.drawText(QPoint(rect.left() + 2, rect.top() + painter.fontMetrics().ascent()), text);
}

void PaintGridLines(QPainter& painter, const QRect& rect)
{
    painter.setPen(Qt::black);
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QWidget* view = option.widget;
    const QColor background = view ? view->palette().color(QPalette::Base) : QColor(Qt::white);
    const CellLook look = LookOfCell(kind_, index.row() + 1, index.column(), text);
    if (!fontsOf_ || !(*fontsOf_ == option.font)) {
        fontsOf_ = option.font;
        plainFont_ = CellFont(option.font, false);
        linkFont_ = CellFont(option.font, true);
    }
    painter->save();
    painter->setClipRect(option.rect);
    PaintCell(*painter, option.rect, look.underlined ? linkFont_ : plainFont_, background, look, text);
    PaintGridLines(*painter, option.rect);
    painter->restore();
}

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(8);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->save();
    painter->setClipRect(rect);
    PaintCell(*painter, rect, CellFont(font(), false), palette().color(QPalette::Base), CellLook{}, text);
    PaintGridLines(*painter, rect);
    painter->restore();
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A button pressed on the header and released lower down is no click on a caption.
    if (at.y() >= 0 && at.y() < height()) {
        const int column = logicalIndexAt(at.x());
        if (column >= 0)
            emit captionReleased(column);
    }
    QHeaderView::mouseReleaseEvent(event);
}

GridView::GridView(const QString& objectName, GridKind kind, const std::vector<int>& columnWidths,
                   int rowHeight, int fontPixels, QWidget* parent)
    : QTableView(parent), kind_(kind), model_(new GridModel(static_cast<int>(columnWidths.size()), this)),
      header_(new GridHeader(this))
{
    setObjectName(objectName);
    setFont(platform::WindowsFont(QString::fromUtf8(platform::kNewSongTi), fontPixels));
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(new CellDelegate(kind, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::ClickFocus); // not reachable by the Tab key
    setWordWrap(false);
    setShowGrid(false); // the delegate draws the black grid lines with the cells
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    header_->setFont(font());
    header_->setFixedHeight(rowHeight);
    for (int column = 0; column < static_cast<int>(columnWidths.size()); ++column)
        setColumnWidth(column, columnWidths[static_cast<std::size_t>(column)]);
}

QRect GridView::cellRect(int row, int column) const
{
    if (row == 0) {
        const int x = header_->sectionViewportPosition(column);
        return QRect(x, 0, header_->sectionSize(column), header_->height()).translated(header_->pos());
    }
    return visualRect(model_->index(row - 1, column)).translated(viewport()->pos());
}

void GridView::sortByNumber(int column)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->sortRowsByNumber(column);
    QApplication::restoreOverrideCursor();
    if (model_->gridRowCount() > 1) {
        const QModelIndex first = model()->index(0, std::max(0, currentIndex().column()));
        setCurrentIndex(first);
        scrollTo(first);
    }
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid())
        emit cellSelected(at.row() + 1, at.column());
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before)
        emit cellSelected(after.row() + 1, after.column());
}

} // namespace orvandel::stats
