#include "service/ServiceOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <vector>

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

namespace {

// One option of the command line: its names, the name of its value (none for a switch) and
// what it does, for the parser and for the help alike.
struct OptionText
{
    QStringList names;
    const char* valueName; // nullptr: a switch
    const char* description;
};

const std::vector<OptionText>& optionTexts()
{
    static const std::vector<OptionText> texts{
        {{"bind", "host"}, "ADDR", "address to listen on (default 127.0.0.1)"},
        {{"http-port"}, "N", "data service and message gateway (default 29999; 0 = any free port)"},
        {{"udp-port"}, "N", "heartbeats in, signals out (default 29999; 0 = any free port)"},
        {{"picture-port"}, "N", "group picture /down/wx.jpg (default 80; 0 = any free port)"},
        {{"db", "database"}, "PATH", "account database (default ~/.local/share/orvandel/service.sqlite)"},
        {{"now"}, "yyyy-mm-dd hh:mm:ss", "fix the service clock at this moment"},
        {{"speed"}, "N", "run the service clock N times faster than real time"},
        {{"min-version"}, "X.Y.Z", "older clients are told to update (default 1.8.0)"},
        {{"download-url"}, "URL", "where older clients download the current version"},
        {{"gateway-token"}, "TOKEN", "the only access token the message gateway accepts"},
        {{"freeze"}, "NUMBER", "mark an account as frozen (repeatable)"},
        {{"demo-signals"},
         "SECONDS",
         "replay the latest recorded trading day's signals, one every SECONDS, to every client with a live "
         "heartbeat, at any hour"},
        {{"reply-delay-ms"},
         "N",
         "answer every data-service request N milliseconds late, as a slow line would (0 to 60000; default "
         "0)"},
        {{"no-signals"},
         nullptr,
         "neither record nor push signals on the clock (requests 9 to 13 still record the dates they ask "
         "for)"},
        {{"h", "help"}, nullptr, "this text"},
    };
    return texts;
}

QCommandLineParser& describeOptions(QCommandLineParser& parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionText& text : optionTexts()) {
        parser.addOption(text.valueName
                             ? QCommandLineOption(text.names, QString::fromUtf8(text.description),
                                                  QString::fromUtf8(text.valueName))
                             : QCommandLineOption(text.names, QString::fromUtf8(text.description)));
    }
    return parser;
}

} // namespace

QString ServiceUsage()
{
    QCommandLineParser parser;
    describeOptions(parser);
    parser.setApplicationDescription(QStringLiteral("The stand-in data service of Orvandel."));
    // The parser names the program after the running application; this text is the same anywhere.
    QString text = parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("usage: orvandel-service [options]") + text.mid(firstLineEnd);
}

ParsedOptions ParseServiceOptions(const QStringList& arguments)
{
    ParsedOptions parsed;
    ServiceOptions& o = parsed.options;
    QCommandLineParser parser;
    // The parser takes the first argument for the program's name.
    if (!describeOptions(parser).parse(QStringList{QStringLiteral("orvandel-service")} + arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return parsed;
    }
    o.help = parser.isSet(QStringLiteral("help"));
    o.signalsOn = !parser.isSet(QStringLiteral("no-signals"));

    // Each option given is read and checked; the first one that does not hold is the error.
    const auto check = [&](const char* name, const std::function<bool(const QString&)>& read) {
        const QString option = QString::fromLatin1(name);
        if (!parsed.error.isEmpty() || !parser.isSet(option))
            return;
        const QString value = parser.value(option);
        if (!read(value))
            parsed.error = QStringLiteral("bad value for --%1: %2").arg(option, value);
    };
    check("bind", [&](const QString& v) {
        o.bindAddress = v;
        return true;
    });
    check("http-port", [&](const QString& v) { return readPort(v, &o.httpPort); });
    check("udp-port", [&](const QString& v) { return readPort(v, &o.udpPort); });
    check("picture-port", [&](const QString& v) { return readPort(v, &o.picturePort); });
    check("db", [&](const QString& v) {
        o.databasePath = v;
        return !v.isEmpty();
    });
    check("now", [&](const QString& v) {
        const QDateTime t = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (t.isValid())
            o.fixedNow = t;
        return t.isValid();
    });
    check("speed", [&](const QString& v) {
        bool ok = false;
        o.speed = v.toDouble(&ok);
        o.speedGiven = true;
        return ok && o.speed > 0 && o.speed <= 100000;
    });
    check("min-version", [&](const QString& v) {
        o.minVersion = v;
        return IsVersionText(v);
    });
    check("download-url", [&](const QString& v) {
        o.downloadUrl = v;
        return v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://"));
    });
    check("gateway-token", [&](const QString& v) {
        o.gatewayToken = v;
        return true;
    });
    check("demo-signals", [&](const QString& v) {
        bool ok = false;
        o.demoSignalSeconds = v.toDouble(&ok);
        return ok && o.demoSignalSeconds >= 0.1 && o.demoSignalSeconds <= 86400;
    });
    check("reply-delay-ms", [&](const QString& v) {
        bool ok = false;
        o.replyDelayMs = v.toInt(&ok);
        return ok && o.replyDelayMs >= 0 && o.replyDelayMs <= 60000;
    });
    if (!parsed.error.isEmpty())
        return parsed;
    o.frozenAccounts = parser.values(QStringLiteral("freeze"));
    if (o.databasePath.isEmpty())
        o.databasePath = DefaultDatabasePath();
    return parsed;
}

} // namespace orvandel::service
