#pragma once

#include "protocol/TransportResult.h"

#include <QString>

#include <functional>

class QObject;

namespace orvandel::protocol {

class RequestEnvelope;

// What a request hands back once it is over: the reply body, or why it failed.
using ReplyHandler = std::function<void(const TransportResult& result)>;

// How the client reaches the service's endpoints. No call waits for the reply: each returns at
// once and later, from the event loop of `receiver`'s thread, hands the result to `done`, unless
// `receiver` is gone by then (its request is abandoned and the reply dropped). None shows a
// message. The program uses HttpTransport; window tests use a scripted fake.
class Transport
{
public:
    virtual ~Transport() = default;
    // The data service: the envelope as the form field `data`.
    virtual void post(const RequestEnvelope& envelope, QObject* receiver, ReplyHandler done) = 0;
    // The message gateway: a verification message as bare JSON text.
    virtual void postToGateway(const QString& message, QObject* receiver, ReplyHandler done) = 0;
    // The group picture, a JPEG.
    virtual void downloadGroupPicture(QObject* receiver, ReplyHandler done) = 0;
};

} // namespace orvandel::protocol
