#include "service/CappedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace orvandel::service {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// After a refusal the rest of the request may still be on its way. The reply goes out with
// the end of the connection, and a little more is read and dropped, so that the client gets
// to read the reply instead of a reset; never more than this, nor for longer.
constexpr std::size_t kLingerBytes = 1024 * 1024;
constexpr milliseconds kLingerTime{500};
// How often a connection that waits for its next request looks whether the server stops.
constexpr int kStopCheckMs = 100;

int toMilliseconds(time_t sec, time_t usec)
{
    return static_cast<int>(sec * 1000 + usec / 1000);
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd`; false on a time-out or an error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r = 0;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

void describeAddress(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0)
        return;
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size());
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size());
        port = ntohs(v6->sin6_port);
    }
    ip = text.data();
}

// What the request being served on this thread may still read, and what its handler decided
// about the connection.
struct RequestState
{
    std::size_t budget = 0;
    bool overBudget = false;
    bool closeAfterReply = false;
};

thread_local RequestState* tRequest = nullptr;

void closeAfterReply(httplib::Response& res)
{
    res.set_header("Connection", "close");
    if (tRequest)
        tRequest->closeAfterReply = true;
}

// One connection's socket. Its read buffer lives as long as the connection, so that a request
// sent right behind another is not lost in between; every read counts against the budget of
// the request being read.
class Connection final : public httplib::Stream
{
public:
    Connection(int fd, int readTimeoutMs, int writeTimeoutMs)
        : fd_(fd), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs)
    {
    }

    using httplib::Stream::write;

    bool is_readable() const override { return begin_ < end_ || waitFor(fd_, POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (request.budget == 0) {
            request.overBudget = true;
            return -1;
        }
        if (begin_ == end_) {
            const ssize_t n = fill();
            if (n <= 0)
                return n;
        }
        const std::size_t n = std::min({size, end_ - begin_, request.budget});
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        request.budget -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        for (;;) {
            const ssize_t n = ::send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd_, POLLOUT, writeTimeoutMs_))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        describeAddress(fd_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        describeAddress(fd_, false, ip, port);
    }
    socket_t socket() const override { return fd_; }

    // Waits up to `idleSeconds` for the next request; false when none comes or the server stops.
    bool awaitRequest(time_t idleSeconds, const std::atomic<socket_t>& listening) const
    {
        if (begin_ < end_)
            return true;
        const auto deadline = Clock::now() + std::chrono::seconds(idleSeconds);
        while (listening != INVALID_SOCKET) {
            const int left = millisecondsUntil(deadline);
            if (left == 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, std::min(left, kStopCheckMs));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    // Ends the sending side after a refusal and drops what still arrives, within bounds.
    void linger()
    {
        ::shutdown(fd_, SHUT_WR);
        const auto deadline = Clock::now() + kLingerTime;
        std::size_t dropped = 0;
        while (dropped < kLingerBytes && waitFor(fd_, POLLIN, millisecondsUntil(deadline))) {
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                break;
            dropped += static_cast<std::size_t>(n);
        }
        begin_ = end_ = 0;
    }

    RequestState request;

private:
    ssize_t fill()
    {
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n >= 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(n);
                return n;
            }
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd_, POLLIN, readTimeoutMs_))
                return -1;
        }
    }

    int fd_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::array<char, 16 * 1024> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

bool carriesBody(const httplib::Request& req)
{
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

} // namespace

CappedHttpServer::CappedHttpServer(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes)
{
    set_payload_max_length(maxBodyBytes);
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!carriesBody(req) || takesBody(req))
            return HandlerResponse::Unhandled;
        // A body that no route reads. Left in place it would be taken for the next request,
        // so the connection ends after the reply; a request that is all about its body is
        // answered without reading it.
        closeAfterReply(res);
        if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS")
            return HandlerResponse::Unhandled;
        res.status = 404;
        return HandlerResponse::Handled;
    });
}

bool CappedHttpServer::takesBody(const httplib::Request& req) const
{
    return req.method == "POST" &&
           std::any_of(bodyRoutes_.cbegin(), bodyRoutes_.cend(),
                       [&](const std::regex& route) { return std::regex_match(req.path, route); });
}

void CappedHttpServer::postWithBody(const std::string& pattern, BodyHandler handler)
{
    bodyRoutes_.emplace_back(pattern);
    Post(pattern, [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                       const httplib::ContentReader& reader) {
        std::string body;
        switch (readBody(req, reader, &body)) {
        case Body::Complete:
            handler(req, body, res);
            return;
        case Body::TooLarge:
            res.status = 413;
            break;
        case Body::Unsupported:
            res.status = 415;
            break;
        case Body::Broken:
            // The library has set the reason when it knew one (an unknown content coding).
            res.status = res.status >= 400 ? res.status : 400;
            break;
        }
        closeAfterReply(res);
    });
}

CappedHttpServer::Body CappedHttpServer::readBody(const httplib::Request& req,
                                                  const httplib::ContentReader& reader,
                                                  std::string* body) const
{
    // The library would split a multipart body into parts itself, of any size; nothing here
    // takes one.
    if (req.is_multipart_form_data())
        return Body::Unsupported;
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        std::uint64_t declared = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), declared);
        if (error != std::errc() || end != text.data() + text.size())
            return Body::Broken;
        if (declared > maxBodyBytes_)
            return Body::TooLarge;
        body->reserve(static_cast<std::size_t>(declared));
    }
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, size_t length) {
        if (length > maxBodyBytes_ - body->size()) {
            tooLarge = true;
            return false; // stops reading here
        }
        body->append(data, length);
        return true;
    });
    if (complete)
        return Body::Complete;
    if (tooLarge || (tRequest && tRequest->overBudget))
        return Body::TooLarge;
    return Body::Broken;
}

bool CappedHttpServer::process_and_close_socket(socket_t sock)
{
    bool ok = false;
    {
        Connection connection(sock, toMilliseconds(read_timeout_sec_, read_timeout_usec_),
                              toMilliseconds(write_timeout_sec_, write_timeout_usec_));
        tRequest = &connection.request;
        for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
            if (!connection.awaitRequest(keep_alive_timeout_sec_, svr_sock_))
                break;
            connection.request = RequestState{maxRequestBytes()};
            bool closed = false;
            ok = process_request(connection, left == 1, closed, nullptr);
            if (!ok || closed || connection.request.closeAfterReply || connection.request.overBudget)
                break;
        }
        if (connection.request.closeAfterReply)
            connection.linger();
        tRequest = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace orvandel::service
