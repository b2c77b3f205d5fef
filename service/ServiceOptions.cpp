#include "service/ServiceOptions.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace orvandel::service {
namespace {

bool readPort(const QString& text, int* port)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 65535)
        return false;
    *port = value;
    return true;
}

QList<int> versionParts(const QString& text)
{
    QList<int> parts;
    if (!IsVersionText(text))
        return parts;
    for (const QString& part : text.trimmed().split(QLatin1Char('.')))
        parts << part.toInt();
    return parts;
}

} // namespace

bool IsVersionText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

int CompareVersions(const QString& a, const QString& b)
{
    const QList<int> pa = versionParts(a);
    const QList<int> pb = versionParts(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i] : 0;
        const int y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString DefaultDatabasePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/orvandel/service.sqlite");
}

QString ServiceUsage()
{
    return QStringLiteral(
        "usage: orvandel-service [options]\n"
        "  --bind ADDR, --host ADDR   address to listen on (default 127.0.0.1)\n"
        "  --http-port N              data service and message gateway (default 29999; 0 = any free port)\n"
        "  --udp-port N               heartbeats in, signals out (default 29999; 0 = any free port)\n"
        "  --picture-port N           group picture /down/wx.jpg (default 80; 0 = any free port)\n"
        "  --db PATH, --database PATH account database (default ~/.local/share/orvandel/service.sqlite)\n"
        "  --now \"yyyy-mm-dd hh:mm:ss\" fix the service clock at this moment\n"
        "  --speed N                  run the service clock N times faster than real time\n"
        "  --min-version X.Y.Z        older clients are told to update (default 1.8.0)\n"
        "  --download-url URL         where older clients download the current version\n"
        "  --gateway-token TOKEN      the only access token the message gateway accepts\n"
        "  --freeze NUMBER            mark an account as frozen (repeatable)\n"
        "  --demo-signals SECONDS     replay the latest recorded trading day's signals, one every SECONDS,\n"
        "                             to every client with a live heartbeat, at any hour\n"
        "  --reply-delay-ms N         answer every data-service request N milliseconds late, as a slow\n"
        "                             line would (0 to 60000; default 0)\n"
        "  --no-signals               neither record nor push signals on the clock (requests 9 to 13\n"
        "                             still record the dates they ask for)\n"
        "  --help                     this text\n");
}

ParsedOptions ParseServiceOptions(const QStringList& arguments)
{
    ParsedOptions parsed;
    ServiceOptions& o = parsed.options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        if (name == QLatin1String("--no-signals")) {
            o.signalsOn = false;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            parsed.error = QStringLiteral("unknown option or missing value: %1").arg(name);
            return parsed;
        }
        const QString value = arguments[++i];
        bool ok = true;
        if (name == QLatin1String("--bind") || name == QLatin1String("--host")) {
            o.bindAddress = value;
        } else if (name == QLatin1String("--http-port")) {
            ok = readPort(value, &o.httpPort);
        } else if (name == QLatin1String("--udp-port")) {
            ok = readPort(value, &o.udpPort);
        } else if (name == QLatin1String("--picture-port")) {
            ok = readPort(value, &o.picturePort);
        } else if (name == QLatin1String("--db") || name == QLatin1String("--database")) {
            o.databasePath = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--now")) {
            const QDateTime t = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            ok = t.isValid();
            if (ok)
                o.fixedNow = t;
        } else if (name == QLatin1String("--speed")) {
            o.speed = value.toDouble(&ok);
            ok = ok && o.speed > 0 && o.speed <= 100000;
            o.speedGiven = true;
        } else if (name == QLatin1String("--min-version")) {
            o.minVersion = value;
            ok = IsVersionText(value);
        } else if (name == QLatin1String("--download-url")) {
            o.downloadUrl = value;
            ok = value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
        } else if (name == QLatin1String("--gateway-token")) {
            o.gatewayToken = value;
        } else if (name == QLatin1String("--demo-signals")) {
            o.demoSignalSeconds = value.toDouble(&ok);
            ok = ok && o.demoSignalSeconds >= 0.1 && o.demoSignalSeconds <= 86400;
        } else if (name == QLatin1String("--reply-delay-ms")) {
            o.replyDelayMs = value.toInt(&ok);
            ok = ok && o.replyDelayMs >= 0 && o.replyDelayMs <= 60000;
        } else if (name == QLatin1String("--freeze")) {
            o.frozenAccounts << value;
        } else {
            parsed.error = QStringLiteral("unknown option: %1").arg(name);
            return parsed;
        }
        if (!ok) {
            parsed.error = QStringLiteral("bad value for %1: %2").arg(name, value);
            return parsed;
        }
    }
    if (o.databasePath.isEmpty())
        o.databasePath = DefaultDatabasePath();
    return parsed;
}

} // namespace orvandel::service
