/*
 * A QTableWidget form of the count table that keeps each cell as text in its own item instead of a
 * model. The constructor sets up the fixed layout, the headers (slot times for the fifteen-minute
 * chart, a placeholder for the days) and the row captions; resetCells then fills columns 1..24. As
 * each cell is drawn, the delegate asks cellColour for its ink, which parses the main-force
 * table's cell texts back into numbers to find the column maximum.
 */
#include "chart/SubItemTableWidget.h"

#include "engine/Constants.h"
#include "engine/Numeric.h"
#include "platform/widgets/Fonts.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace orvandel::chart {
namespace {

constexpr int kRowHeight = 11;

const QStringList kRowCaptions = {QStringLiteral("多开"), QStringLiteral("多平"), QStringLiteral("空开"),
                                  QStringLiteral("空平"), QStringLiteral("净量")};

// Inks each cell as it is drawn, like a list view's custom sub-item drawing.
class CellInkDelegate : public QStyledItemDelegate {
public:
    explicit CellInkDelegate(SubItemTableWidget* table) : QStyledItemDelegate(table), table_(table) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor ink = table_->cellColour(index.row(), index.column());
        // HighlightedText gets the ink too, so a cell keeps its colour even when drawn as
        // highlighted.
        option->palette.setColor(QPalette::Text, ink);
        option->palette.setColor(QPalette::HighlightedText, ink);
    }

private:
    SubItemTableWidget* table_;
};

} // namespace

SubItemTableWidget::SubItemTableWidget(const QString& objectName, engine::ChartKind kind, SubItemTableWidget* mainTable,
                                       QWidget* parent)
    : QTableWidget(engine::kTableRows, engine::kTableColumns + 1, parent), mainTable_(mainTable)
{
    setObjectName(objectName);
    const bool fifteenMinute = kind == engine::ChartKind::FifteenMinute;
    setFont(platform::WindowsFont(QString::fromUtf8(platform::kNewSongTi), fifteenMinute ? 10 : 9));
    setItemDelegate(new CellInkDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Five rows and the captions must fit the group boxes of 88 and 74 pixels.
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int row = 0; row < engine::kTableRows; ++row)
        setRowHeight(row, kRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(8);
    header->setFixedHeight(kRowHeight + 2);
    header->setVisible(mainTable == nullptr); // only the main-force tables show captions
    setColumnWidth(0, 32);
    for (int c = 1; c <= engine::kSlotCount; ++c)
        setColumnWidth(c, 42);
    setColumnWidth(engine::kTotalColumn, 48);

    // Column 0's caption "-", then 23 slot captions and "合计", one label for each column.
    QStringList captions{QStringLiteral("-")};
    for (int slot = 1; slot <= engine::kSlotCount; ++slot)
        captions << (fifteenMinute ? engine::TimeSlot[static_cast<std::size_t>(slot - 1)] : engine::kDayCaptionPlaceholder);
    captions << QStringLiteral("合计");
    setHorizontalHeaderLabels(captions);
    for (int row = 0; row < engine::kTableRows; ++row)
        setItem(row, 0, new QTableWidgetItem(kRowCaptions[row]));
}

void SubItemTableWidget::resetCells()
{
    // The value is chosen before hasCells_ is set, so the first reset writes empty texts and every
    // later one writes "0".
    const QString value = hasCells_ ? QStringLiteral("0") : QString();
    for (int row = 0; row < engine::kTableRows; ++row) {
        for (int column = 1; column <= engine::kTableColumns; ++column)
            setCellText(row, column, value);
    }
    hasCells_ = true;
}

QString SubItemTableWidget::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void SubItemTableWidget::setCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    // Items are created on first write, left-aligned and vertically centred; cellText returns
    // empty text for a cell never written.
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setItem(row, column, cell);
    }
    cell->setText(text);
}

void SubItemTableWidget::setSlotCaption(int slot, const QString& caption)
{
    // A slot without a header item is ignored.
    QTableWidgetItem* header = horizontalHeaderItem(slot);
    if (header)
        header->setText(caption);
}

QString SubItemTableWidget::slotCaption(int slot) const
{
    const QTableWidgetItem* header = horizontalHeaderItem(slot);
    return header ? header->text() : QString();
}

std::int32_t SubItemTableWidget::columnMax(int column) const
{
    std::int32_t best = 0;
    for (int row = 0; row < 4; ++row)
        best = std::max(best, engine::ParseInt32(cellText(row, column)).value_or(0));
    return best;
}

QColor SubItemTableWidget::cellColour(int row, int column) const
{
    const QColor fontColour = palette().color(QPalette::Text);
    // 24 once the table has been reset and 0 before, passed to engine::CellColour as the number of
    // cells in the row.
    const int rowCells = hasCells_ ? engine::kTableColumns : 0;
    const std::int32_t max =
        column >= 1 && column <= engine::kSlotCount ? mainTable()->columnMax(column) : 0;
    const engine::CellInk ink = engine::CellColour(row, column, cellText(row, column), max, rowCells);
    // The engine's ink either asks for the palette's text colour or gives an explicit RGB.
    return ink.fontColour ? fontColour : QColor::fromRgb(ink.rgb);
}

} // namespace orvandel::chart
