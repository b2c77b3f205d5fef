#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace orvandel::test {

// A tiny HTTP server on 127.0.0.1 and an ephemeral port, run on its own thread, whose
// answers a test scripts byte by byte: plain replies, error statuses, redirects, stalls in
// the middle of a body, connections closed without a word. It records every request.
class ScriptedHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray headers; // the raw header block
        QByteArray body;
    };

    class Responder
    {
    public:
        explicit Responder(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
        void send(const QByteArray& bytes);
        // Waits, but gives up early when the server stops.
        void stall(int milliseconds);

    private:
        int fd_;
        const std::atomic<bool>& stopping_;
    };

    using Handler = std::function<void(const Request&, Responder&)>;

    explicit ScriptedHttpServer(Handler handler);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    QByteArray url(const QByteArray& path = "/QH") const;
    QList<Request> requests() const;

    // A complete reply with a status line, Content-Length and the body.
    static QByteArray reply(int status, const QByteArray& body,
                            const QByteArray& contentType = "application/json; charset=utf-8");

private:
    void run();
    void serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QList<Request> requests_;
    std::thread thread_;
};

} // namespace orvandel::test
