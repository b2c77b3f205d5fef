#pragma once

#include "session/DataFreshness.h"

#include <QLabel>

namespace orvandel::session {

// The data flag of a window: "数据 14:31:05" while what the window shows is fresh, red with the
// reasons in its tooltip when the last request failed or the data stopped coming. Times come from
// the platform clock. Empty until the first outcome.
class FreshnessLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FreshnessLabel(QWidget* parent = nullptr);

    // The window's data arrived / a request for them failed.
    void fetched();
    void failed();
    // The window's data were taken off the screen (a query of other data began).
    void cleared();

    // While the window refreshes itself every `seconds`, data older than two periods are stale;
    // 0 when it does not. The flag is read again at once.
    void setRefreshPeriod(int seconds);
    // Reads the flag again at the clock's time; the window calls it on its clock's tick.
    void reread();

    bool stale() const { return stale_; }

private:
    DataFreshness freshness_;
    int refreshSeconds_ = 0;
    bool stale_ = false;
};

} // namespace orvandel::session
