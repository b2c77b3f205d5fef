/*
 * Keeps one replaceable chart-window opener in a function-local static and forwards menu picks to
 * it.
 */
#include "app/ChartWindowLauncher.h"

namespace orvandel::app {
namespace {

ChartWindowOpener& opener()
{
    static ChartWindowOpener current;
    return current;
}

} // namespace

void SetChartWindowOpener(ChartWindowOpener replacement)
{
    opener() = std::move(replacement);
}

void OpenChartWindowFromMenu(QMdiArea* frame, const QString& name, const QString& code)
{
    // Before an opener is set, the std::function is empty and the pick is ignored.
    if (opener())
        opener()(frame, name, code);
}

} // namespace orvandel::app
