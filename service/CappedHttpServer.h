#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvandel::service {

// An HTTP server that holds no request bigger than it allows, however the request is framed.
//
// The library reads a chunked body whole, whatever its payload limit, and a url-encoded form
// over 8 KiB is refused by a limit compiled into it. Here the routes that take a body read it
// themselves, up to the cap, and answer 413 at the first byte over it; a body that declares a
// length over the cap is refused before any of it is read. A body sent to any other route is
// refused unread. After such a refusal the connection is closed instead of reading on.
//
// Every connection is also read through a stream of this class, which allows each request a
// fixed number of bytes for its request line, headers, chunk framing and body together: the
// library reads those lines whole, so without it one endless line would be held in memory.
// The same stream gives each request 10 seconds from its first byte to arrive whole, and a
// connection waits at most the keep-alive time for its next request.
//
// Each connection gets a thread of its own as soon as it is accepted, so that connections
// which are slow to send, or send nothing, keep no other from being answered. No more than
// kMaxConnections are held open at once, nor kMaxConnectionsPerAddress from one address;
// a connection beyond either is closed unread.
class CappedHttpServer : public httplib::Server
{
public:
    using BodyHandler =
        std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

    // Connections held open at once, in all and from one address; one more is closed at once.
    static constexpr std::size_t kMaxConnections = 2000;
    static constexpr std::size_t kMaxConnectionsPerAddress = 500;

    explicit CappedHttpServer(std::size_t maxBodyBytes);

    // POST `pattern`: `handler` gets the complete body, at most the cap.
    void postWithBody(const std::string& pattern, BodyHandler handler);

    std::size_t maxBodyBytes() const { return maxBodyBytes_; }
    // What one request may make the server read, headers and framing included.
    std::size_t maxRequestBytes() const { return maxBodyBytes_ * 8; }

private:
    enum class Body
    {
        Complete,
        TooLarge,
        Unsupported,
        TooSlow,
        Broken
    };
    Body readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::string* body) const;
    bool takesBody(const httplib::Request& req) const;

    bool process_and_close_socket(socket_t sock) override;
    bool admit(const std::string& address);
    void release(const std::string& address);

    std::size_t maxBodyBytes_;
    std::mutex connectionsMutex_;
    std::size_t connections_ = 0;
    std::unordered_map<std::string, std::size_t> connectionsFrom_;
    std::vector<std::regex> bodyRoutes_;
};

} // namespace orvandel::service
