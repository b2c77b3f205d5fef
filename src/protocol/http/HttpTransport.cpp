#include "protocol/http/HttpTransport.h"

#include "platform/Endpoints.h"
#include "protocol/FormEncoding.h"
#include "protocol/MessageGateway.h"
#include "protocol/RequestEnvelope.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace orvandel::protocol {
namespace {

constexpr long kMaxRedirects = 15;
constexpr long kStallSeconds = 4;
constexpr auto kStallLimit = std::chrono::milliseconds(4000);

void ensureCurlInitialised()
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
}

// A reply body, with an optional cap on its size.
struct Body {
    QByteArray bytes;
    qsizetype maxBytes = -1; // no cap
};

size_t appendBody(char* data, size_t size, size_t count, void* userdata)
{
    auto* body = static_cast<Body*>(userdata);
    const size_t n = size * count;
    if (body->maxBytes >= 0 && body->bytes.size() + static_cast<qsizetype>(n) > body->maxBytes)
        return 0; // ends the transfer with an error
    body->bytes.append(data, static_cast<qsizetype>(n));
    return n;
}

// curl's low-speed check averages over a sliding window, so a reply that stops after a first
// burst of bytes can hang on for several seconds more. This watchdog holds each read to the
// limit itself: once connected, 4000 ms without a byte moving in either direction ends it.
struct StallWatch {
    using Clock = std::chrono::steady_clock;
    CURL* handle = nullptr;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
};

int watchStall(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* watch = static_cast<StallWatch*>(userdata);
    const auto now = StallWatch::Clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(watch->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime == 0 || dlnow != watch->lastDown || ulnow != watch->lastUp) {
        watch->lastDown = dlnow;
        watch->lastUp = ulnow;
        watch->lastActivity = now;
        return 0;
    }
    return now - watch->lastActivity > kStallLimit ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Handle = std::unique_ptr<CURL, CurlDeleter>;

// A fresh handle for one request to `address` (which must outlive it): http and https only,
// the reply collected into `body`.
Handle newHandle(const QByteArray& address, Body* body)
{
    ensureCurlInitialised();
    Handle curl(curl_easy_init());
    if (!curl)
        return curl;
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, body);
    return curl;
}

// Runs the request; true when it completed with a success status.
bool performSucceeded(CURL* h)
{
    if (curl_easy_perform(h) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299;
}

} // namespace

QByteArray PostForm(const QString& url, const QStringList& lines)
{
    const QByteArray address = url.toUtf8();
    const QByteArray body = EncodeFormBody(lines);
    Body reply;
    Handle curl = newHandle(address, &reply);
    if (!curl)
        return {};
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A read that delivers nothing for 4 s ends the request. There is deliberately no
    // separate limit on establishing the connection.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    StallWatch watch;
    watch.handle = h;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchStall);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    if (!performSucceeded(h))
        return {};
    return reply.bytes;
}

QByteArray HttpGet(const QString& url, const HttpGetLimits& limits)
{
    const QByteArray address = url.toUtf8();
    Body body;
    body.maxBytes = limits.maxBytes;
    Handle curl = newHandle(address, &body);
    if (!curl)
        return {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    if (!performSucceeded(h))
        return {};
    return body.bytes;
}

QByteArray HttpTransport::post(const RequestEnvelope& envelope)
{
    return PostForm(platform::ServiceBaseUrl(), {envelope.formLine()});
}

QByteArray HttpTransport::postToGateway(const QString& message)
{
    return PostForm(GatewayRequestUrl(platform::MessageGatewayUrl()), {message});
}

QByteArray HttpTransport::downloadGroupPicture()
{
    // The main window waits for the picture while it is created, so the download is bounded.
    return HttpGet(GroupPictureUrl());
}

QString GroupPictureUrl()
{
    const platform::Endpoints e = platform::endpoints();
    return QStringLiteral("http://%1:%2/down/wx.jpg").arg(e.serviceHost).arg(e.picturePort);
}

} // namespace orvandel::protocol
