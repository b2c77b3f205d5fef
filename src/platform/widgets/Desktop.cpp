#include "platform/widgets/Desktop.h"

#include <QDesktopServices>

#include <utility>

namespace orvandel::platform {
namespace {

class DesktopServices : public Desktop {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

Desktop* replacement = nullptr;

} // namespace

Desktop& Desktop::current()
{
    static DesktopServices desktop;
    return replacement ? *replacement : desktop;
}

Desktop* Desktop::replace(Desktop* desktop)
{
    return std::exchange(replacement, desktop);
}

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
    return Desktop::current().open(QUrl(address.trimmed(), QUrl::StrictMode));
}

} // namespace orvandel::platform
