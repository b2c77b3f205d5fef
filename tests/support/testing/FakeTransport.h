#pragma once

#include "protocol/RequestEnvelope.h"
#include "protocol/Transport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

namespace orvandel::test {

// The service as a window test scripts it: a reply body per request code (none: the request
// fails, as with a lost connection), and a record of everything the client sent.
class FakeTransport : public protocol::Transport {
public:
    void answer(protocol::RequestCode code, const QByteArray& body) { replies_[code] = body; }
    void silence(protocol::RequestCode code) { replies_.remove(code); }
    // Called with every posted envelope before it is answered: a test acts "while the request runs".
    std::function<void(const protocol::RequestEnvelope&)> onPost;

    QByteArray post(const protocol::RequestEnvelope& envelope) override
    {
        envelopes.push_back(envelope);
        if (onPost)
            onPost(envelope);
        return replies_.value(envelope.code());
    }
    QByteArray postToGateway(const QString& message) override
    {
        gatewayMessages << message;
        return gatewayReply;
    }
    QByteArray downloadGroupPicture() override
    {
        ++pictureDownloads;
        return picture;
    }

    QList<protocol::RequestCode> codes() const
    {
        QList<protocol::RequestCode> out;
        for (const protocol::RequestEnvelope& e : envelopes)
            out << e.code();
        return out;
    }

    QList<protocol::RequestEnvelope> envelopes;
    QStringList gatewayMessages;
    QByteArray gatewayReply = R"({"errcode":0,"errmsg":"ok"})";
    QByteArray picture;
    int pictureDownloads = 0;

private:
    QMap<protocol::RequestCode, QByteArray> replies_;
};

} // namespace orvandel::test
