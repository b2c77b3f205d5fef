/*
 * Sets up a QTableView to show one SubItemTableModel with fixed 11-pixel rows and fixed column
 * widths, read-only and without selection or focus. showCounts does all the setup; the naming
 * constructor calls it at once, while the parent-only constructor leaves the view without a model
 * until the form hands one over. cellColour asks the model for the ink and falls back to the
 * palette's text colour.
 */
#include "chart/SubItemTableView.h"

#include "platform/widgets/Fonts.h"

#include <QHeaderView>

namespace orvandel::chart {
namespace {

constexpr int kRowHeight = 11;
constexpr int kCaptionColumnWidth = 32;
constexpr int kSlotColumnWidth = 42;
constexpr int kTotalColumnWidth = 48;

} // namespace

SubItemTableView::SubItemTableView(QWidget* parent) : QTableView(parent) {}

SubItemTableView::SubItemTableView(const QString& objectName, engine::ChartKind kind,
                                   SubItemTableModel* model, QWidget* parent)
    : QTableView(parent)
{
    setObjectName(objectName);
    showCounts(kind, model);
}

void SubItemTableView::showCounts(engine::ChartKind kind, SubItemTableModel* model)
{
    // model_ is kept for cellColour and the header's readers, which dereference it, so none of
    // them may run before showCounts.
    model_ = model;
    setModel(model);
    const bool fifteenMinute = kind == engine::ChartKind::FifteenMinute;
    // The fifteen-minute tables use a 10-point font, the day tables 9.
    setFont(platform::DesignedFont(platform::kNewSongTi, fifteenMinute ? 10 : 9));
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
    // One row plus 2 pixels, 13 in all.
    header->setFixedHeight(kRowHeight + 2);
    header->setVisible(model->isMainForce()); // only the main-force tables show captions
    setColumnWidth(SubItemTableModel::kCaptionColumn, kCaptionColumnWidth);
    for (int slot = 1; slot <= engine::kSlotCount; ++slot)
        setColumnWidth(slot, kSlotColumnWidth);
    setColumnWidth(engine::kTotalColumn, kTotalColumnWidth);
}

QColor SubItemTableView::cellColour(int row, int column) const
{
    const std::optional<QRgb> ink = model_->cellInk(row, column);
    return ink ? QColor::fromRgb(*ink) : palette().color(QPalette::Text);
}

} // namespace orvandel::chart
