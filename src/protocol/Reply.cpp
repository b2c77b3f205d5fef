/*
 * Classifies a reply without reacting to it. A transport failure, an empty body, bad UTF-8, bad
 * JSON and a status that is not an integer each leave their reason in `problem`. Only a JSON
 * object with a 32-bit integer status becomes Status. The TransportResult overload checks the
 * transport first, then hands the body to the byte overload.
 */
#include "protocol/Reply.h"

#include "protocol/Gbk.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <optional>

namespace orvandel::protocol {
namespace {

// `zt` as ReadStatus reads it, or nothing for a number that is no 32-bit integer (2.5, 1e300):
// the service sends no such status, and it must never pass for success.
std::optional<int> statusOf(const QJsonObject& reply)
{
    const QJsonValue zt = reply.value(field::status);
    if (zt.isDouble()) {
        const double value = zt.toDouble();
        // 65536.0 passes. 2.5 fails the truncation test and 3e9 fails the range test, so neither
        // can pass for success.
        if (std::trunc(value) != value || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    if (zt.isString()) {
        bool ok = false;
        const int value = zt.toString().trimmed().toInt(&ok);
        // Text that is not a number gives -1 rather than nothing, so such a reply stays Status and
        // is not treated as Malformed.
        return ok ? value : -1;
    }
    return zt.isUndefined() || zt.isNull() ? 0 : -1;
}

} // namespace

int ReadStatus(const QJsonObject& reply)
{
    return statusOf(reply).value_or(-1);
}

Reply ClassifyReply(const QByteArray& body)
{
    Reply reply;
    if (body.isEmpty()) {
        reply.problem = QStringLiteral("no reply");
        return reply;
    }
    // The decoder keeps no state between calls, so a sequence cut off at the end of the body is
    // reported through hasError and not held back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) {
        // Something came back, so the network did its part: the text is what is wrong.
        reply.kind = ReplyKind::Malformed;
        reply.problem = QStringLiteral("the reply is not UTF-8");
        return reply;
    }
    QJsonParseError error{};
    // The text goes through GBK before parsing, so any character GBK cannot hold reaches the
    // members as "?".
    const QJsonDocument document = QJsonDocument::fromJson(ThroughGbk(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.kind = ReplyKind::Malformed;
        reply.problem = error.error != QJsonParseError::NoError
                            ? error.errorString()
                            : QStringLiteral("the reply is not a JSON object");
        return reply;
    }
    const QJsonObject members = document.object();
    const std::optional<int> status = statusOf(members);
    if (!status) {
        reply.kind = ReplyKind::Malformed;
        reply.problem = QStringLiteral("the status is not a 32-bit integer");
        return reply;
    }
    reply.kind = ReplyKind::Status;
    reply.members = members;
    reply.status = *status;
    return reply;
}

Reply ClassifyReply(const TransportResult& result)
{
    if (const TransportError* error = result.error()) {
        Reply reply;
        reply.problem = error->describe();
        reply.transportError = *error;
        return reply;
    }
    Reply reply = ClassifyReply(result.body());
    // An empty body here arrived on a successful transport, so the generic "no reply" gives way to
    // a sharper reason.
    if (reply.kind == ReplyKind::NoReply)
        reply.problem = QStringLiteral("an empty body on a success status");
    return reply;
}

} // namespace orvandel::protocol
