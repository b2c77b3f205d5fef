#include "protocol/Reply.h"

#include "protocol/Gbk.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>

namespace orvandel::protocol {

int ReadStatus(const QJsonObject& reply)
{
    const QJsonValue zt = reply.value(field::status);
    if (zt.isDouble())
        return zt.toInt();
    if (zt.isString()) {
        bool ok = false;
        const int value = zt.toString().trimmed().toInt(&ok);
        return ok ? value : -1;
    }
    return zt.isUndefined() || zt.isNull() ? 0 : -1;
}

Reply ClassifyReply(const QByteArray& body)
{
    Reply reply;
    if (body.isEmpty()) {
        reply.problem = QStringLiteral("no reply");
        return reply;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError()) {
        reply.problem = QStringLiteral("the reply is not UTF-8");
        return reply;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(ThroughGbk(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.kind = ReplyKind::Malformed;
        reply.problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                                : QStringLiteral("the reply is not a JSON object");
        return reply;
    }
    reply.kind = ReplyKind::Status;
    reply.members = document.object();
    reply.status = ReadStatus(reply.members);
    return reply;
}

} // namespace orvandel::protocol
