#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvandel::service {

// Everything the command line can set. Port 0 asks for a free port.
struct ServiceOptions
{
    QString bindAddress = QStringLiteral("127.0.0.1");
    int httpPort = 29999;
    int udpPort = 29999;
    int picturePort = 80;
    QString databasePath; // empty: the default in the user's data folder
    std::optional<QDateTime> fixedNow;
    double speed = 1.0;
    bool speedGiven = false;
    QString minVersion = QStringLiteral("1.8.0");
    QString downloadUrl = QStringLiteral("http://www.orvandel.net/download/orvandel-setup.exe");
    QString gatewayToken; // empty: any token, as long as `check` matches it
    QStringList frozenAccounts;
    // Signals: derived, recorded and pushed as the clock passes each slot's end; off only for
    // tests that drive the publisher themselves.
    bool signalsOn = true;
    double demoSignalSeconds = 0; // > 0: replay the latest recorded day's signals at this interval
    int replyDelayMs = 0; // > 0: every data-service request is answered this much later, as on a slow line
    bool help = false;
};

struct ParsedOptions
{
    ServiceOptions options;
    QString error; // empty when the command line was understood
};

ParsedOptions ParseServiceOptions(const QStringList& arguments);
QString ServiceUsage();
QString DefaultDatabasePath();

// "1.8.1" against "1.8.0": -1, 0 or 1 by numeric components (missing ones count as 0).
// A text that is not dotted numbers compares as 0.0.0.
int CompareVersions(const QString& a, const QString& b);
bool IsVersionText(const QString& text);

} // namespace orvandel::service
