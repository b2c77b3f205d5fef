/*
 * Draws a statistics grid and relays its clicks and keys. GridView puts its GridModel behind a
 * GridOrder sort proxy, draws the captions with GridHeader and the cells with CellDelegate, and
 * sizes rows, header and columns from the grid's design. Header and data cells are both drawn
 * through PaintCell and PaintGridLines, so they share the font size, the background and the black
 * lines on their right and bottom edges. Callers address cells with row 0 as the header and row r
 * of 1 or more as the proxy's row r − 1, so in the order shown, and cellSelected numbers rows the
 * same way.
 */
#include "stats/GridView.h"

#include "platform/widgets/Fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace orvandel::stats {

QFont CellFont(const QFont& gridFont, bool underlined)
{
    QFont font = gridFont;
    // The grid's font family is kept, and its size is set to 12 points.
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
    // The background is filled before the empty-text check, so an empty cell is still cleared.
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
    // Only the right and bottom edges: the neighbouring cells and the header's bottom line supply
    // the others, so each border is drawn once.
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QWidget* view = option.widget;
    const QColor background = view ? view->palette().color(QPalette::Base) : QColor(Qt::white);
    // The look comes from the roles, since `index` belongs to the proxy and not to the model.
    const CellLook look{index.data(Qt::ForegroundRole).value<QColor>().rgb(),
                        index.data(GridModel::LinkRole).toBool()};
    // The two cell fonts are built again only when the view's font differs from the one they were
    // last built from.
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
    // The captions do not sort on their own click; a released click is passed on through
    // captionReleased instead.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(8);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Without a model the header paints empty sections.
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
    // The base handler still runs, whether or not a caption was released.
    QHeaderView::mouseReleaseEvent(event);
}

GridOrder::GridOrder(GridModel* source, QObject* parent) : QSortFilterProxyModel(parent), source_(source)
{
    // The sort role is set, but lessThan below reads the numbers itself, without QVariants.
    setSortRole(GridModel::SortRole);
    // A grid written anew keeps the order it is given until it is told to sort again.
    setDynamicSortFilter(false);
    setSourceModel(source);
}

bool GridOrder::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The indexes given here are the source model's, so their rows and columns are the model's
    // own. Text cells read 0 and compare equal to each other.
    return source_->number(left.row(), left.column()) < source_->number(right.row(), right.column());
}

GridView::GridView(GridKind kind, QWidget* parent)
    : QTableView(parent), model_(new GridModel(kind, this)), order_(new GridOrder(model_, this)),
      header_(new GridHeader(this))
{
    const GridDesign& design = model_->design();
    // The grid's object and accessible names come from its design.
    setObjectName(QLatin1String(design.objectName));
    setAccessibleName(QString::fromUtf8(design.accessibleName));
    // The header gets the same font below, and both use the design's row height.
    setFont(platform::DesignedFont(platform::kNewSongTi, design.fontPixels));
    setHorizontalHeader(header_);
    setModel(order_);
    setItemDelegate(new CellDelegate(this));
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
    verticalHeader()->setDefaultSectionSize(design.rowHeight);
    header_->setFont(font());
    header_->setFixedHeight(design.rowHeight);
    for (int column = 0; column < design.columnCount(); ++column)
        setColumnWidth(column, design.columns[static_cast<std::size_t>(column)].width);
}

QString GridView::cellText(int row, int column) const
{
    // Row 0 is the header: the proxy passes the caption on from the model.
    if (row == 0)
        return order_->headerData(column, Qt::Horizontal).toString();
    // Row r is the proxy's row r − 1, the row shown in that place after any sorting.
    return order_->index(row - 1, column).data(Qt::DisplayRole).toString();
}

QStringList GridView::rowTexts(int row) const
{
    QStringList texts;
    // Rows past gridRowCount give an empty list.
    if (row < 0 || row >= gridRowCount())
        return texts;
    for (int column = 0; column < order_->columnCount(); ++column)
        texts << cellText(row, column);
    return texts;
}

std::optional<double> GridView::cellNumber(int row, int column) const
{
    if (row < 1)
        return std::nullopt;
    const QVariant number = order_->index(row - 1, column).data(GridModel::NumberRole);
    // Only cells whose text is in number form give a number; for the others the caller gets
    // nothing and keeps the text.
    return number.isValid() ? std::optional<double>(number.toDouble()) : std::nullopt;
}

CellLook GridView::cellLook(int row, int column) const
{
    // For row 0 this index is invalid, as it is for rows past the end, and the check below returns
    // the default look.
    const QModelIndex at = order_->index(row - 1, column);
    if (row < 1 || !at.isValid())
        return {};
    return {at.data(Qt::ForegroundRole).value<QColor>().rgb(), at.data(GridModel::LinkRole).toBool()};
}

QRect GridView::cellRect(int row, int column) const
{
    if (row == 0) {
        const int x = header_->sectionViewportPosition(column);
        // The header's section position is in its own coordinates; moving by the header's
        // position, as data cells move by the viewport's, puts both in the view's coordinates.
        return QRect(x, 0, header_->sectionSize(column), header_->height()).translated(header_->pos());
    }
    return visualRect(order_->index(row - 1, column)).translated(viewport()->pos());
}

void GridView::sortByNumber(int column)
{
    if (column < 0 || column >= order_->columnCount())
        return;
    // The wait cursor shows while the proxy orders rows that may number many thousands, and is
    // restored after.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    order_->sort(column, Qt::AscendingOrder);
    QApplication::restoreOverrideCursor();
    // After a sort the first row becomes current in the column that was current (column 0 if there
    // was none), and is scrolled into view.
    if (order_->rowCount() > 0) {
        const QModelIndex first = order_->index(0, std::max(0, currentIndex().column()));
        setCurrentIndex(first);
        scrollTo(first);
    }
}

void GridView::showInOrder(int column)
{
    // Column -1 brings the proxy back to the model's own order; a valid column then sorts by it
    // again. Needed because the proxy does not follow the model's changes by itself.
    order_->sort(-1);
    if (column >= 0 && column < order_->columnCount())
        order_->sort(column, Qt::AscendingOrder);
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    // The base handler moves the selection first; the proxy's row 0 is reported as row 1.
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
    // Reported only when the key moved the current cell.
    if (after.isValid() && after != before)
        emit cellSelected(after.row() + 1, after.column());
}

} // namespace orvandel::stats
