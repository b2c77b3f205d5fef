/*
 * Helpers around the process-wide session globals declared in the header: the version text, the
 * server date format, the remembered credentials and a few text checks. FillServerDateFormat must
 * run before anything reads the format's patterns. ResetSessionState undoes it, and also resets
 * the account, the instance flag and the version. TrimBlanks and IsMobileNumber work on the raw
 * characters, counting every code unit up to 0x20 as a blank.
 */
#include "session/SessionState.h"

#include "platform/widgets/Desktop.h"
#include "settings/SettingsStore.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvandel::session {

QString AppVersionFrom(const QString& fileVersion)
{
    const QStringList parts = fileVersion.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return QStringLiteral("0.0");
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return QStringLiteral("0.0");
        kept << QString::number(value);
    }
    return kept.join(QLatin1Char('.'));
}

void FillServerDateFormat()
{
    ServerDateFormat.dateSeparator = QLatin1Char('-');
    ServerDateFormat.timeSeparator = QLatin1Char(':');
    ServerDateFormat.shortDatePattern = QStringLiteral("yyyy-mm-dd");
    ServerDateFormat.longDatePattern = QStringLiteral("yyyy-mm-dd");
    ServerDateFormat.timePattern = QStringLiteral("hh:nn:ss");
    // Marks the format as filled; ResetSessionState clears this again by assigning an empty
    // format.
    ServerDateFormat.filled = true;
}

bool DateTimeFormat::parse(const QString& text, QDateTime* out) const
{
    // A format still unfilled parses with '-' and ':', so parse works before FillServerDateFormat
    // runs; the separators are escaped so a character such as '.' matches only itself.
    const QChar ds = dateSeparator.isNull() ? QLatin1Char('-') : dateSeparator;
    const QChar ts = timeSeparator.isNull() ? QLatin1Char(':') : timeSeparator;
    const QString pattern = QStringLiteral(R"(^ *([0-9]{4})%1([0-9]{1,2})%1([0-9]{1,2}) +([0-9]{1,2})%2([0-9]{1,2})%2([0-9]{1,2}) *$)")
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

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Space and every control character count as blanks; a text made only of them comes back
    // empty.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool IsMobileNumber(const QString& text)
{
    if (TrimBlanks(text).size() != 11)
        return false;
    // From here the text holds at least 11 characters.
    if (text[0] != QLatin1Char('1'))
        return false;
    // Example: "13000000000" passes, while "12000000000" fails here on its second character.
    const QChar second = text[1];
    if (second == QLatin1Char('0') || second == QLatin1Char('1') || second == QLatin1Char('2'))
        return false;
    for (int i = 2; i < 11; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool OpenUrl(const QString& address)
{
    return platform::OpenWebAddress(address);
}

RememberedCredentials LoadRememberedCredentials()
{
    return {settings::SettingsStore::read(QString::fromLatin1(settings::kPhone)),
            settings::SettingsStore::read(QString::fromLatin1(settings::kPassword))};
}

void SaveRememberedCredentials(const QString& phone, const QString& password, bool remember)
{
    // With `remember` off, both keys are written as empty text rather than removed.
    settings::SettingsStore::write(QString::fromLatin1(settings::kPhone), remember ? phone : QString());
    settings::SettingsStore::write(QString::fromLatin1(settings::kPassword), remember ? password : QString());
}

void ResetSessionState()
{
    SessionState = {};
    IsFirstInstance = true;
    AppVersion.clear();
    // An empty format has `filled` false and null separators again.
    ServerDateFormat = {};
}

} // namespace orvandel::session
