/*
 * Shows the day's signals model in a table through a proxy that colours the mark column by each
 * row's side. It turns a click or Return on a row into chartWanted for that row's signal. A
 * summary line under the table is rebuilt whenever rows are added, removed or reset, or the
 * dropped count changes.
 */
#include "alerts/TodaysSignalsWindow.h"

#include "alerts/Signal.h"
#include "features/TodaysSignals.h"
#include "ui_TodaysSignalsWindow.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QTableView>

namespace orvandel::alerts {
namespace {

// The marks in red and green, as the pop-ups draw them.
class MarkColours : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the foreground of the mark column is changed. The side is read from the source row
    // under SideRole, and every other role and column passes through untouched.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.column() == features::TodaysSignals::MarkColumn) {
            const auto side = static_cast<features::MarkSide>(
                QIdentityProxyModel::data(index, features::TodaysSignals::SideRole).toInt());
            const QColor colour = MarkColour(side);
            // A side with no colour of its own keeps whatever foreground the model itself gives.
            if (colour.isValid())
                return colour;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TodaysSignalsWindow::TodaysSignalsWindow(features::TodaysSignals& todays, QWidget* parent)
    : QWidget(parent), todays_(todays)
{
    // The form object only builds the widgets. They belong to this window, so keeping pointers to
    // them after the form goes out of scope is sound.
    Ui::TodaysSignalsWindow form;
    form.setupUi(this);
    grid_ = form.grid_today;
    count_ = form.lbl_today_count;

    // The window does not own the model: todays_ is a reference, and the proxy parented here reads
    // from it for the window's whole life.
    auto* coloured = new MarkColours(this);
    coloured->setSourceModel(&todays_);
    grid_->setModel(coloured);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(features::TodaysSignals::TimeColumn, 90);
    grid_->setColumnWidth(features::TodaysSignals::VarietyColumn, 110);

    // An identity proxy keeps rows in step with the source, so a view row can be passed straight
    // to signalAt.
    const auto chosen = [this](const QModelIndex& index) {
        if (index.isValid())
            emit chartWanted(todays_.signalAt(index.row()));
    };
    // A click with the pointer, Return on the keyboard.
    connect(grid_, &QTableView::clicked, this, chosen);
    connect(grid_, &QTableView::activated, this, chosen);

    // The count line follows every change that alters the number of rows or of dropped signals.
    // The last call fills it before the first change arrives.
    connect(&todays_, &QAbstractItemModel::rowsInserted, this, &TodaysSignalsWindow::showCount);
    connect(&todays_, &QAbstractItemModel::rowsRemoved, this, &TodaysSignalsWindow::showCount);
    connect(&todays_, &QAbstractItemModel::modelReset, this, &TodaysSignalsWindow::showCount);
    connect(&todays_, &features::TodaysSignals::droppedChanged, this, &TodaysSignalsWindow::showCount);
    showCount();
}

QString TodaysSignalsWindow::countText() const
{
    return count_->text();
}

void TodaysSignalsWindow::showCount()
{
    const QDate day = todays_.tradingDay();
    // An invalid trading day means nothing has been recorded yet, so the short message is shown
    // instead of a count.
    if (!day.isValid()) {
        count_->setText(QStringLiteral("今日尚无提醒"));
        return;
    }
    // For example, with 37 rows and 5 signals dropped, the line gives the day, then 37, then the
    // clause naming 5. With nothing dropped, that clause is left off.
    QString text = QStringLiteral("%1 交易日，共 %2 条")
                       .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
                       .arg(todays_.rowCount());
    if (todays_.dropped() > 0)
        text += QStringLiteral("，另有 %1 条较早的提醒未保留").arg(todays_.dropped());
    count_->setText(text);
}

} // namespace orvandel::alerts
