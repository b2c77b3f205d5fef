/*
 * Checks that an address is http or https with a host, then hands the trimmed address to the
 * desktop, or to a test's hook while one is installed.
 */
#include "platform/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvandel::platform {
namespace {

WebAddressHook& hook()
{
    static WebAddressHook current;
    return current;
}

} // namespace

bool IsWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool OpenWebAddress(const QString& address)
{
    if (!IsWebAddress(address))
        return false;
    // A hook takes the trimmed text and counts as handed over; no browser starts.
    if (hook()) {
        hook()(address.trimmed());
        return true;
    }
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

// Takes the hook in place and puts it back on destruction, so nested scopes unwind in reverse
// order.
ScopedWebAddressHook::ScopedWebAddressHook(WebAddressHook h) : previous_(std::move(hook()))
{
    hook() = std::move(h);
}

ScopedWebAddressHook::~ScopedWebAddressHook()
{
    hook() = std::move(previous_);
}

} // namespace orvandel::platform
