#pragma once

#include "chart/SubItemTableView.h"
#include "engine/drawing/ChartEngine.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace orvandel::chart {

// One chart of a chart window: the chart image with its volume strip and hover readout, the
// value strip with its slot labels and value boxes, and the main-force and retail tables.
// Both sections of a window are laid out alike, each by its form: `kind` 1 is the fifteen-minute
// chart (FifteenMinuteSection.ui: controls img1, Edit1…, rzlist11…), kind 2 the 23-day chart
// (DayChartSection.ui: img2, edt1…, rzlist21…).
//
// A slot can be selected by a click on the chart or with ← → Home End while the section has
// the focus: a thin cursor marks it and a line in the chart's caption row reads out its prices,
// nets, value and marks from the analysis. Enter on a selected day emits slotActivated.
class ChartSection : public QWidget
{
    Q_OBJECT

public:
    // The heights and places the forms give; the window fits the width (1066 in the forms) to its own.
    static constexpr int kHeight = 442;
    static constexpr int kHeightWithoutTables = 280;
    static constexpr int kImageLeft = 12;
    static constexpr int kImageTop = 14; // inside the group box
    // Narrower, the group frames would cut into the tables.
    static constexpr int kNarrowestWidth = 1056;

    ChartSection(engine::ChartKind kind, QWidget* parent);

    engine::ChartKind kind() const { return kind_; }
    engine::ChartState& state() { return state_; }
    const engine::ChartState& state() const { return state_; }

    // Back to an empty chart: tables reset, value boxes emptied, pictures removed, captions and
    // slot labels back to their defaults, the state's scale 1 and kind set.
    void reset();
    // Only the pieces that the batch query clears between dates: tables, boxes and picture.
    void clearForBatch();
    // Shows what one engine run produced.
    void apply(const engine::ChartResult& result);

    void hideHover();
    void setTablesHidden(bool hidden);

    SubItemTableView* mainTable() const { return mainTable_; }
    SubItemTableView* retailTable() const { return retailTable_; }
    QLabel* image() const { return image_; }
    QLabel* volumeImage() const { return volume_; }
    QLabel* hoverLine() const { return hoverLine_; }
    QLabel* hoverText() const { return hoverText_; }
    QLabel* slotLabel(int slot) const { return slotLabels_[static_cast<std::size_t>(slot - 1)]; }
    QLineEdit* valueBox(int slot) const { return boxes_[static_cast<std::size_t>(slot - 1)]; }

    // The mouse at (x, y) over the chart image.
    void hoverAt(int x, int y);

    // The selected slot, 0 for none. It stays selected through a new query and shows again
    // once the slot has data.
    int selectedSlot() const { return selectedSlot_; }
    void selectSlot(int slot);
    QWidget* slotCursor() const { return cursor_; }
    QLabel* slotReadout() const { return readout_; }

signals:
    // Enter on the selected day of the 23-day chart.
    void slotActivated(int slot);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString defaultCaption(int slot) const;
    // Paints the shown pictures from the last display list at the screen's device pixel ratio.
    void paintPictures(bool chart, bool volume);
    // Shows the cursor and the readout of the selected slot, or hides them when it has no data.
    void showSelection();
    // The chart's accessible description: the selected slot's readout, or nothing.
    void describe(const QString& readout);
    void nameValueBox(int slot);

    engine::ChartKind kind_;
    engine::ChartState state_;
    QGroupBox* paintGroup_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* volume_ = nullptr;
    QLabel* hoverLine_ = nullptr;
    QLabel* hoverText_ = nullptr;
    QWidget* valuePanel_ = nullptr;
    std::array<QLabel*, engine::kSlotCount> slotLabels_{};
    std::array<QLineEdit*, engine::kSlotCount> boxes_{};
    QGroupBox* mainGroup_ = nullptr;
    QGroupBox* retailGroup_ = nullptr;
    // The numbers behind the tables; the retail model reads the main-force one for its ink.
    SubItemTableModel* mainCounts_ = nullptr;
    SubItemTableModel* retailCounts_ = nullptr;
    SubItemTableView* mainTable_ = nullptr;
    SubItemTableView* retailTable_ = nullptr;
    // What the pictures were painted from, kept to paint them again for a screen of another
    // pixel density.
    engine::DisplayList pictures_;
    // What the readout reads; empty after a reset.
    engine::ChartAnalysis analysis_;
    int selectedSlot_ = 0;
    QWidget* cursor_ = nullptr;
    QLabel* readout_ = nullptr;
};

} // namespace orvandel::chart
