#pragma once

#include "protocol/RequestEnvelope.h"
#include "protocol/Transport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace orvandel::test {

// The service as a window test scripts it: a reply per request code (none: the request fails,
// as with a lost connection), and a record of everything the client sent. Replies come
// back from the event loop, in the order of the requests, as from a network; while the test
// holds them they wait until it releases them, so that it can act while a request runs.
class FakeTransport : public protocol::Transport
{
public:
    void answer(protocol::RequestCode code, const protocol::TransportResult& reply)
    {
        replies_.insert(code, reply);
    }
    void answer(protocol::RequestCode code, const QByteArray& body)
    {
        answer(code, protocol::TransportResult(body));
    }
    void silence(protocol::RequestCode code) { replies_.remove(code); }
    // Called with every posted envelope when it is sent: a test acts "while the request runs".
    std::function<void(const protocol::RequestEnvelope&)> onPost;

    // From now on replies wait for release().
    void holdReplies() { holding_ = true; }
    // Hands every reply waiting now to its receiver, in order; those of the requests they start
    // come back from the event loop again.
    void releaseReplies()
    {
        holding_ = false;
        for (qsizetype n = waiting_.size(); n > 0 && !waiting_.isEmpty(); --n)
            deliverFirst();
    }
    // Hands back now, in order, every reply that is not held, those of the requests the replies
    // start included, as the event loop would have.
    void deliverReplies()
    {
        while (!holding_ && !waiting_.isEmpty())
            deliverFirst();
    }
    // Replies sent but not yet handed back, held or not.
    qsizetype repliesWaiting() const { return waiting_.size(); }
    bool holding() const { return holding_; }

    void post(const protocol::RequestEnvelope& envelope, QObject* receiver,
              protocol::ReplyHandler done) override
    {
        envelopes.push_back(envelope);
        if (onPost)
            onPost(envelope);
        send(replies_.value(envelope.code(), LostConnection()), receiver, std::move(done));
    }
    void postToGateway(const QString& message, QObject* receiver, protocol::ReplyHandler done) override
    {
        gatewayMessages << message;
        send(gatewayReply, receiver, std::move(done));
    }
    void downloadGroupPicture(QObject* receiver, protocol::ReplyHandler done) override
    {
        ++pictureDownloads;
        send(picture, receiver, std::move(done));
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
    protocol::TransportResult gatewayReply = QByteArray(R"({"errcode":0,"errmsg":"ok"})");
    protocol::TransportResult picture = LostConnection();
    int pictureDownloads = 0;

    // What a request gets when the network is gone.
    static protocol::TransportResult LostConnection()
    {
        return protocol::TransportError{protocol::TransportError::Kind::ConnectFailed, 0, {}};
    }

private:
    struct Waiting
    {
        protocol::TransportResult reply;
        QPointer<QObject> receiver;
        protocol::ReplyHandler done;
    };

    void send(const protocol::TransportResult& reply, QObject* receiver, protocol::ReplyHandler done)
    {
        waiting_.push_back({reply, receiver, std::move(done)});
        QMetaObject::invokeMethod(
            &events_,
            [this] {
                if (!holding_ && !waiting_.isEmpty())
                    deliverFirst();
            },
            Qt::QueuedConnection);
    }

    void deliverFirst()
    {
        const Waiting waiting = waiting_.takeFirst();
        // A receiver that went meanwhile never hears of its reply, as with the real transport.
        if (waiting.receiver)
            waiting.done(waiting.reply);
    }

    QMap<protocol::RequestCode, protocol::TransportResult> replies_;
    QList<Waiting> waiting_;
    bool holding_ = false;
    // Carries the deliveries through the event loop; those still queued go with the transport.
    QObject events_;
};

} // namespace orvandel::test
