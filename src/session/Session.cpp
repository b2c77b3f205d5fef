/*
 * Builds the Session, which keeps references to the transport and alert settings it is given and
 * owns one RememberedLogin. Beside it are free helpers for the program's version text, the
 * service's date-time format and the remembered credentials in the settings store. The revocation
 * flag makes accountRevoked fire at most once per session. The date format is one object, built on
 * the first call to ServerDateFormat and shared from then on.
 */
#include "session/Session.h"

#include "platform/FileVersion.h"
#include "session/RememberedLogin.h"
#include "settings/SettingsStore.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvandel::session {

Session::Session(protocol::Transport& transport, settings::AlertSettings& alerts, bool firstInstance)
    : transport_(transport), alerts_(alerts), rememberedLogin_(std::make_unique<RememberedLogin>()),
      firstInstance_(firstInstance)
{
}

Session::~Session() = default;

void Session::revokeAccount(const QString& text)
{
    if (revoked_)
        return;
    // Set before the signal goes out, so a handler that reports again while the signal runs is
    // stopped by the check above.
    revoked_ = true;
    emit accountRevoked(text);
}

QString AppVersion()
{
    return AppVersionFrom(platform::FileVersion());
}

QString AppVersionFrom(const QString& fileVersion)
{
    const QStringList parts = fileVersion.trimmed().split(QLatin1Char('.'));
    // Fewer than three parts gives "0.0", as with "1.8" or empty text, which splits into one part;
    // parts after the third are never looked at.
    if (parts.size() < 3)
        return QStringLiteral("0.0");
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        // Each part must be an unsigned number up to 0xFFFF: "1.70000.1" gives "0.0", while
        // "1.08.1" gives "1.8.1" because the number is written anew.
        if (!ok || value > 0xFFFF)
            return QStringLiteral("0.0");
        kept << QString::number(value);
    }
    return kept.join(QLatin1Char('.'));
}

const DateTimeFormat& ServerDateFormat()
{
    static const DateTimeFormat format{QLatin1Char('-'), QLatin1Char(':'), QStringLiteral("yyyy-mm-dd"),
                                       QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn:ss")};
    return format;
}

bool DateTimeFormat::parse(const QString& text, QDateTime* out) const
{
    const QChar ds = dateSeparator.isNull() ? QLatin1Char('-') : dateSeparator;
    const QChar ts = timeSeparator.isNull() ? QLatin1Char(':') : timeSeparator;
    const QString pattern =
        QStringLiteral(
            R"(^ *([0-9]{4})%1([0-9]{1,2})%1([0-9]{1,2}) +([0-9]{1,2})%2([0-9]{1,2})%2([0-9]{1,2}) *$)")
            .arg(QRegularExpression::escape(QString(ds)), QRegularExpression::escape(QString(ts)));
    const QRegularExpression re(pattern);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    if (out)
        *out = QDateTime(date, time);
    return true;
}

RememberedCredentials LoadRememberedCredentials()
{
    return {settings::SettingsStore::read(QString::fromLatin1(settings::kPhone)),
            settings::SettingsStore::read(QString::fromLatin1(settings::kPassword))};
}

void SaveRememberedCredentials(const QString& phone, const QString& password, bool remember)
{
    settings::SettingsStore::write(QString::fromLatin1(settings::kPhone), remember ? phone : QString());
    settings::SettingsStore::write(QString::fromLatin1(settings::kPassword), remember ? password : QString());
}

} // namespace orvandel::session
