#pragma once

#include "protocol/TransportResult.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvandel::protocol {

// What a reply body is, before anyone reacts to it.
enum class ReplyKind
{
    NoReply,   // the request failed, or the body is empty
    Malformed, // the body is not UTF-8, the text is not a JSON object, or its status is a number
               // but no 32-bit integer
    Status,    // a JSON object with a status: `status` and `members` hold it
};

struct Reply
{
    ReplyKind kind = ReplyKind::NoReply;
    int status = 0;      // `zt`, when kind is Status
    QJsonObject members; // the whole reply object, when kind is Status
    QString problem;     // why it is NoReply or Malformed, for the log, tests and tools
    std::optional<TransportError> transportError; // why the request failed, when it did

    bool hasStatus(int s) const { return kind == ReplyKind::Status && status == s; }
    bool succeeded() const { return hasStatus(kStatusSuccess); }
};

// Classifies a reply body: decoded from UTF-8, passed through GBK (what the program's text
// can hold of it), read as a JSON object and its status. A pure function: no message, no exit.
Reply ClassifyReply(const QByteArray& body);
// The same for what a request handed back: a failed request is NoReply, its problem the
// transport's reason, and so is an empty body on a success status.
Reply ClassifyReply(const TransportResult& result);

// `zt` of a reply object as an integer; a reply without it (or with null) reads as 0, a status
// that is neither a 32-bit integer nor a numeric text as -1. (ClassifyReply calls a reply whose
// status is a number but no 32-bit integer Malformed.)
int ReadStatus(const QJsonObject& reply);

} // namespace orvandel::protocol
