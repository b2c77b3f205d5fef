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
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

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
// From its first byte, a request must have arrived whole within this time. A per-read
// time-out alone lets a client that sends a byte now and then hold its connection for good.
constexpr milliseconds kRequestTime{10'000};
// A worker with nothing to do for this long ends; the next busy spell starts new ones.
constexpr std::chrono::seconds kIdleWorkerTime{30};
// More than the connections the server keeps open at once, so that none waits for a thread,
// not even one that is only to be refused.
constexpr std::size_t kMaxWorkerThreads = CappedHttpServer::kMaxConnections + 100;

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
    Clock::time_point deadline = Clock::time_point::max();
    bool overBudget = false;
    bool overTime = false;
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

    bool is_readable() const override { return begin_ < end_ || waitFor(fd_, POLLIN, readWaitMs()); }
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
    // How long the next read may wait: the read time-out, or less when the request's time is
    // nearly up.
    int readWaitMs() const
    {
        if (request.deadline == Clock::time_point::max())
            return readTimeoutMs_;
        return std::min(readTimeoutMs_, millisecondsUntil(request.deadline));
    }

    ssize_t fill()
    {
        for (;;) {
            if (Clock::now() >= request.deadline) {
                request.overTime = true;
                return -1;
            }
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n >= 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(n);
                return n;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return -1;
            const int wait = readWaitMs();
            if (!waitFor(fd_, POLLIN, wait)) {
                // Cut short by the request's deadline rather than the read time-out.
                request.overTime = wait < readTimeoutMs_;
                return -1;
            }
        }
    }

    int fd_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::array<char, 16 * 1024> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Runs each connection on a thread of its own as soon as it is accepted: a thread that waits
// on a slow client costs little, a connection that waits for a thread costs everyone behind
// it. Threads are made as they are needed, up to `maxThreads`, and end after a while idle.
class GrowingThreadPool final : public httplib::TaskQueue
{
public:
    explicit GrowingThreadPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}
    ~GrowingThreadPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            // An idle thread counts until it has woken and taken a job; more jobs than idle
            // threads would otherwise wait behind connections that take seconds.
            if (idle_ > 0)
                wake_.notify_one();
            if (jobs_.size() > idle_ && threads_.size() < maxThreads_) {
                std::thread t([this] { work(); });
                threads_.emplace(t.get_id(), std::move(t));
            }
            ended = takeEnded();
        }
        for (std::thread& t : ended)
            t.join();
    }

    void shutdown() override
    {
        std::unordered_map<std::thread::id, std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
            threads.swap(threads_);
            ended_.clear();
        }
        for (auto& [id, t] : threads)
            t.join();
    }

private:
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool got = wake_.wait_for(lock, kIdleWorkerTime, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty() && (stopping_ || !got)) {
                // Joined by the next enqueue, or by shutdown, which has taken the thread.
                if (!stopping_)
                    ended_.push_back(std::this_thread::get_id());
                return;
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // Threads that have ended, to be joined outside the lock.
    std::vector<std::thread> takeEnded()
    {
        std::vector<std::thread> ended;
        for (const std::thread::id id : ended_) {
            auto it = threads_.find(id);
            if (it != threads_.end()) {
                ended.push_back(std::move(it->second));
                threads_.erase(it);
            }
        }
        ended_.clear();
        return ended;
    }

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::unordered_map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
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
    new_task_queue = [] { return new GrowingThreadPool(kMaxWorkerThreads); };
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
        case Body::TooSlow:
            res.status = 408;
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
    if (tRequest && tRequest->overTime)
        return Body::TooSlow;
    return Body::Broken;
}

bool CappedHttpServer::admit(const std::string& address)
{
    std::lock_guard lock(connectionsMutex_);
    std::size_t& fromAddress = connectionsFrom_[address];
    if (connections_ >= kMaxConnections || fromAddress >= kMaxConnectionsPerAddress) {
        if (fromAddress == 0)
            connectionsFrom_.erase(address);
        return false;
    }
    ++connections_;
    ++fromAddress;
    return true;
}

void CappedHttpServer::release(const std::string& address)
{
    std::lock_guard lock(connectionsMutex_);
    --connections_;
    auto it = connectionsFrom_.find(address);
    if (--it->second == 0)
        connectionsFrom_.erase(it);
}

bool CappedHttpServer::process_and_close_socket(socket_t sock)
{
    // Counted as soon as the connection has its thread, which is as soon as it is accepted.
    std::string address;
    int port = 0;
    describeAddress(sock, true, address, port);
    if (!admit(address)) {
        ::close(sock);
        return false;
    }
    bool ok = false;
    {
        Connection connection(sock, toMilliseconds(read_timeout_sec_, read_timeout_usec_),
                              toMilliseconds(write_timeout_sec_, write_timeout_usec_));
        tRequest = &connection.request;
        for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
            if (!connection.awaitRequest(keep_alive_timeout_sec_, svr_sock_))
                break;
            connection.request = RequestState{maxRequestBytes(), Clock::now() + kRequestTime};
            bool closed = false;
            ok = process_request(connection, left == 1, closed, nullptr);
            if (!ok || closed || connection.request.closeAfterReply || connection.request.overBudget ||
                connection.request.overTime)
                break;
        }
        if (connection.request.closeAfterReply)
            connection.linger();
        tRequest = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    release(address);
    return ok;
}

} // namespace orvandel::service
