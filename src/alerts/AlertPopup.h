#pragma once

#include "alerts/Signal.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace orvandel::alerts {

// The small always-on-top window of one signal: a coloured mark, the variety and the time, and
// the button that opens the variety's chart. It never moves once placed and is never reused.
// It ends exactly once, by its close button or by 查 看, and says so with `ended`; whoever
// keeps it deletes it then.
class AlertPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kViewDelayMs = 300;

    AlertPopup(const Signal& signal, const QString& varietyName);

    const Signal& signal() const { return signal_; }
    const QString& varietyName() const { return varietyName_; }
    QString markText() const;
    QColor markColour() const;

    // What 查 看 does, without its delay: hides the pop-up and asks for the chart.
    void viewNow();

signals:
    // `viewed` true: the user asked for the chart; false: the pop-up was closed.
    void ended(bool viewed);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void end(bool viewed);

    Signal signal_;
    QString varietyName_;
    QLabel* mark_ = nullptr;
    QTimer* viewTimer_ = nullptr;
    bool ended_ = false;
};

} // namespace orvandel::alerts
