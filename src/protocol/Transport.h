#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel::protocol {

class RequestEnvelope;

// How the client reaches the service's endpoints. Every call blocks until the reply is in
// and returns its body, or an empty body when the request failed in any way; none shows a
// message. The program uses HttpTransport; window tests use a scripted fake.
class Transport {
public:
    virtual ~Transport() = default;
    // The data service: the envelope as the form field `data`.
    virtual QByteArray post(const RequestEnvelope& envelope) = 0;
    // The message gateway: a verification message as bare JSON text.
    virtual QByteArray postToGateway(const QString& message) = 0;
    // The group picture, a JPEG.
    virtual QByteArray downloadGroupPicture() = 0;
};

} // namespace orvandel::protocol
