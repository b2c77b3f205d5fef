/*
 * A label that feeds DataFreshness with times from the platform clock. Every public call ends in
 * reread, which copies the flag's text, tooltip, accessible description and staleness into the
 * widget and recolours it.
 */
#include "session/FreshnessLabel.h"

#include "platform/Clock.h"

namespace orvandel::session {
namespace {

constexpr QRgb kFreshInk = qRgb(64, 64, 64);
constexpr QRgb kStaleInk = qRgb(220, 0, 0);

} // namespace

FreshnessLabel::FreshnessLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lbl_datatime"));
}

void FreshnessLabel::fetched()
{
    freshness_.fetched(platform::Clock::current().now());
    reread();
}

void FreshnessLabel::failed()
{
    freshness_.failed(platform::Clock::current().now());
    reread();
}

void FreshnessLabel::cleared()
{
    freshness_.cleared();
    reread();
}

void FreshnessLabel::setRefreshPeriod(int seconds)
{
    refreshSeconds_ = seconds;
    reread();
}

void FreshnessLabel::reread()
{
    // The clock is read here too, so a window's tick alone can turn the flag red when no outcome
    // has come for two periods.
    const DataFreshness::Flag flag = freshness_.flag(platform::Clock::current().now(), refreshSeconds_);
    stale_ = flag.stale;
    setText(flag.text);
    setToolTip(flag.toolTip);
    // A screen reader has no tooltip to hover: the reasons a flag is red are its description.
    setAccessibleDescription(flag.toolTip);
    // Only WindowText changes, on a copy of the current palette: dark grey when fresh, red when
    // stale.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(stale_ ? kStaleInk : kFreshInk));
    setPalette(p);
}

} // namespace orvandel::session
