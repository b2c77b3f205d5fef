#include "platform/widgets/Desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>

#include <utility>

namespace orvandel::platform {
namespace {

// Whether the desktop names a default program for the type of the file at `path`. The launcher
// takes any file and only fails later, out of sight, when there is none.
bool HasProgramFor(const QString& path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForStarted(2000))
        return true; // no way to ask: the launcher decides
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

class DesktopServices : public Desktop
{
public:
    bool open(const QUrl& url) override
    {
        if (url.isLocalFile() && !HasProgramFor(url.toLocalFile()))
            return false;
        return QDesktopServices::openUrl(url);
    }
};

} // namespace

template <> Desktop* Replaceable<Desktop>::replacement_ = nullptr;

Desktop& Desktop::real()
{
    static DesktopServices desktop;
    return desktop;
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
