/*
 * Turns the raw text of a data reply into an outcome and shows the user what that outcome calls
 * for. The text is parsed first, then its `zt` status is read, and each outcome shows at most one
 * message box.
 */
#include "protocol/DataReply.h"

#include "platform/widgets/MessageBoxes.h"
#include "platform/ProcessExit.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace orvandel::protocol {

int ReadStatus(const QJsonObject& reply)
{
    const QJsonValue zt = reply.value(QStringLiteral("zt"));
    if (zt.isDouble())
        return zt.toInt();
    if (zt.isString()) {
        bool ok = false;
        const int value = zt.toString().trimmed().toInt(&ok);
        // A string such as " 5 " counts as 5, and text that is not a number gives -1.
        return ok ? value : -1;
    }
    // A missing or null `zt` reads as success (0). A boolean, array or object reads as -1, which
    // matches no status constant.
    return zt.isUndefined() || zt.isNull() ? 0 : -1;
}

bool ParseReplyObject(const QString& text, QJsonObject* object)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

DataReply ReactToDataReply(const QString& replyText, const DataReplyOptions& options)
{
    DataReply reply;
    // Empty text is checked before parsing, so it is reported as a network failure and does not
    // fall into Malformed.
    if (replyText.isEmpty()) {
        reply.outcome = ReplyOutcome::NetworkFailure;
        if (!options.quiet)
            platform::ShowErrorMessage(QString::fromUtf8(kNetworkFailureText));
        return reply;
    }
    if (!ParseReplyObject(replyText, &reply.object)) {
        reply.outcome = ReplyOutcome::Malformed;
        return reply;
    }
    reply.status = ReadStatus(reply.object);
    switch (reply.status) {
    case kStatusSuccess:
        reply.outcome = ReplyOutcome::Success;
        break;
    // The quiet option does not apply here: the logged-elsewhere notice is always shown, and then
    // the process is asked to end with code 0.
    case kStatusElsewhereOrFrozen:
        reply.outcome = ReplyOutcome::LoggedElsewhere;
        platform::ShowInfoMessage(options.loggedElsewhereText);
        platform::ExitProcess(0);
        break;
    case kStatusNoData:
        reply.outcome = ReplyOutcome::NoData;
        if (!options.quiet)
            platform::ShowInfoMessage(QString::fromUtf8(kNoDataText));
        break;
    default:
        reply.outcome = ReplyOutcome::OtherStatus;
        break;
    }
    return reply;
}

} // namespace orvandel::protocol
