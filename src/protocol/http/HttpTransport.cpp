#include "protocol/http/HttpTransport.h"

#include "platform/Endpoints.h"
#include "protocol/FormEncoding.h"
#include "protocol/Logging.h"
#include "protocol/MessageGateway.h"
#include "protocol/RequestEnvelope.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace orvandel::protocol {
namespace {

// Whether the answer of a running request is still wanted; asked on the request's own thread.
using Abandoned = std::function<bool()>;

bool neverAbandoned()
{
    return false;
}

void ensureCurlInitialised()
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
}

// A reply body, with an optional cap on its size.
struct Body
{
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
// limit itself: once connected, the stall limit without a byte moving in either direction ends
// it. The same callback breaks off a request whose answer nobody wants any more.
struct StallWatch
{
    using Clock = std::chrono::steady_clock;
    CURL* handle = nullptr;
    std::chrono::milliseconds limit{}; // zero: no limit of its own
    const Abandoned* abandoned = nullptr;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
};

int watchStall(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* watch = static_cast<StallWatch*>(userdata);
    if (watch->abandoned && (*watch->abandoned)())
        return 1;
    const auto now = StallWatch::Clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(watch->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime == 0 || dlnow != watch->lastDown || ulnow != watch->lastUp) {
        watch->lastDown = dlnow;
        watch->lastUp = ulnow;
        watch->lastActivity = now;
        return 0;
    }
    return watch->limit.count() > 0 && now - watch->lastActivity > watch->limit ? 1 : 0;
}

struct CurlDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter
{
    void operator()(char* text) const { curl_free(text); }
};
using Handle = std::unique_ptr<CURL, CurlDeleter>;
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Where an http or https address leads: its host name in lower case and its port, the
// scheme's own when the address names none.
struct WebHost
{
    QByteArray name;
    QByteArray port;
    bool operator==(const WebHost&) const = default;
};

// Read by curl's own parser, so that the host compared is the host curl would connect to.
std::optional<WebHost> webHostOf(const char* address)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || !address || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned int flags) -> std::optional<QByteArray> {
        char* text = nullptr;
        if (curl_url_get(url.get(), which, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        const CurlText owner(text);
        return QByteArray(text);
    };
    const std::optional<QByteArray> scheme = part(CURLUPART_SCHEME, 0);
    const std::optional<QByteArray> name = part(CURLUPART_HOST, 0);
    const std::optional<QByteArray> port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !name || !port)
        return std::nullopt;
    const QByteArray lowerScheme = scheme->toLower();
    if (lowerScheme != "http" && lowerScheme != "https")
        return std::nullopt;
    return WebHost{name->toLower(), *port};
}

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

bool isSuccess(long status)
{
    return status >= 200 && status <= 299;
}

// The address a redirect reply leads to, if the reply is one that curl would follow.
const char* redirectTarget(CURL* h, long status)
{
    if (status < 300 || status > 399 || status == 304)
        return nullptr;
    char* target = nullptr;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target);
    return target;
}

TransportError failure(TransportError::Kind kind, QString detail = {})
{
    return {kind, 0, std::move(detail)};
}

// The bounds a transfer ran under, to name the one that ended it.
struct TransferBounds
{
    std::chrono::milliseconds deadline{0}; // for the whole request; zero: none
    bool deadlinePassed = false;
    std::chrono::milliseconds stall{0};
    qsizetype maxBytes = -1;
};

QString secondsText(std::chrono::milliseconds duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

// Why curl gave up on a transfer, told apart the way a user's complaint needs: no connection,
// or which bound ended it (the stall limit, the deadline or the size cap).
TransportError transferFailure(CURL* h, CURLcode code, const TransferBounds& bounds)
{
    using Kind = TransportError::Kind;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return failure(Kind::ConnectFailed, QStringLiteral("host name not found"));
    case CURLE_COULDNT_CONNECT:
        return failure(Kind::ConnectFailed, QStringLiteral("connect failed"));
    case CURLE_OPERATION_TIMEDOUT:
        // One code for three time-outs: the deadline's, the connect limit's and that of curl's
        // low-speed check, which holds a reply trickling under a byte a second to the stall limit.
        if (bounds.deadlinePassed)
            return failure(Kind::TimedOut, QStringLiteral("deadline passed: %1 s for the whole request")
                                               .arg(secondsText(bounds.deadline)));
        if (connectTime == 0)
            return failure(Kind::ConnectFailed, QStringLiteral("connect timed out"));
        return failure(
            Kind::Stalled,
            QStringLiteral("stall limit: under a byte a second for %1 s").arg(secondsText(bounds.stall)));
    case CURLE_ABORTED_BY_CALLBACK:
        return failure(Kind::Stalled,
                       QStringLiteral("stall limit: no byte for %1 s").arg(secondsText(bounds.stall)));
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return failure(Kind::TooLarge,
                       QStringLiteral("size cap: a reply over %1 bytes").arg(bounds.maxBytes));
    default:
        return failure(Kind::Broken, QString::fromLatin1(curl_easy_strerror(code)));
    }
}

TransportError abandonedFailure()
{
    return failure(TransportError::Kind::Abandoned);
}

// curl's low-speed check counts whole seconds; a shorter stall limit still gets one.
long lowSpeedSeconds(std::chrono::milliseconds stall)
{
    return std::max<long>(1, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(stall).count()));
}

TransportResult postForm(const QString& url, const QStringList& lines, const PostFormLimits& limits,
                         const Abandoned& abandoned)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.deadline;
    QByteArray address = url.toUtf8();
    const QByteArray body = EncodeFormBody(lines);
    Body reply;
    reply.maxBytes = limits.maxBytes;
    Handle curl = newHandle(address, &reply);
    if (!curl)
        return failure(TransportError::Kind::Broken, QStringLiteral("no transfer handle"));
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Redirects are followed below, one by one, so that each target is checked first: curl would
    // re-post the form, password included, to whatever host a 307 or 308 names.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // A dead address is given up after the connect limit instead of the kernel's minutes of retries.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    // A read that delivers nothing for the stall limit ends the request.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds(limits.stall));
    // A body announced past the cap is refused before it is read; one that is not announced is cut
    // off by appendBody once it passes the cap.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchStall);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    std::optional<WebHost> origin;
    for (int redirects = 0;; ++redirects) {
        // A server that trickles a few bytes a second passes every stall check; the deadline
        // holds the whole request, redirects included.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return transferFailure(h, CURLE_OPERATION_TIMEDOUT,
                                   {limits.deadline, true, limits.stall, limits.maxBytes});
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        StallWatch watch;
        watch.handle = h;
        watch.limit = limits.stall;
        watch.abandoned = &abandoned;
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
        reply.bytes.clear();

        if (const CURLcode code = curl_easy_perform(h); code != CURLE_OK) {
            if (abandoned())
                return abandonedFailure();
            // curl's own time-out is the deadline's when the deadline has come (to within its
            // rounding to milliseconds).
            const bool deadlinePassed = Clock::now() >= deadline - std::chrono::milliseconds(50);
            return transferFailure(h, code, {limits.deadline, deadlinePassed, limits.stall, limits.maxBytes});
        }
        if (redirects == 0) {
            char* effective = nullptr;
            curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
            origin = webHostOf(effective);
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (isSuccess(status))
            return reply.bytes;

        const char* target = redirectTarget(h, status);
        if (!target)
            return TransportError{TransportError::Kind::HttpStatus, static_cast<int>(status), {}};
        if (redirects >= limits.maxRedirects)
            return failure(TransportError::Kind::RedirectRefused, QStringLiteral("too many redirects"));
        if (!origin || webHostOf(target) != origin)
            return failure(TransportError::Kind::RedirectRefused,
                           QStringLiteral("redirect to another host refused"));
        address = target;
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        // As curl does when it follows: these three ask again without the form; 307 and 308 re-post it.
        if (status == 301 || status == 302 || status == 303)
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
}

// host:port of an address, for the log: the address itself may carry an access token.
QString hostAndPort(const QString& url)
{
    const QUrl parsed(url);
    const int defaultPort = parsed.scheme() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port(defaultPort));
}

// Leaves one line in the log for a request: what was asked (never the form, which may carry a
// password), where, how long it took and what came of it.
void logOutcome(const QString& what, const QString& url, const QElapsedTimer& timer,
                const TransportResult& result)
{
    const qint64 ms = timer.elapsed();
    const QString where = hostAndPort(url);
    const TransportError* error = result.error();
    // A request whose window was closed meanwhile was given up on purpose: worth a line, not a
    // warning.
    if (error && error->kind == TransportError::Kind::Abandoned)
        qCInfo(lcProtocol).noquote() << what << where << "given up after" << ms << "ms:" << error->describe();
    else if (error)
        qCWarning(lcProtocol).noquote()
            << what << where << "failed after" << ms << "ms:" << error->describe();
    else
        qCDebug(lcProtocol).noquote()
            << what << where << "answered in" << ms << "ms," << result.body().size() << "bytes";
}

TransportResult postAndLog(const QString& what, const QString& url, const QStringList& lines,
                           const PostFormLimits& limits, const Abandoned& abandoned = neverAbandoned)
{
    QElapsedTimer timer;
    timer.start();
    const TransportResult result = postForm(url, lines, limits, abandoned);
    logOutcome(what + QStringLiteral(" to"), url, timer, result);
    return result;
}

TransportResult httpGet(const QString& url, const HttpGetLimits& limits, const Abandoned& abandoned)
{
    const QByteArray address = url.toUtf8();
    Body body;
    body.maxBytes = limits.maxBytes;
    Handle curl = newHandle(address, &body);
    if (!curl)
        return failure(TransportError::Kind::Broken, QStringLiteral("no transfer handle"));
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds(limits.stall));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    StallWatch watch;
    watch.handle = h;
    watch.limit = limits.stall;
    watch.abandoned = &abandoned;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchStall);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        return abandoned() ? abandonedFailure()
                           : transferFailure(h, code, {{}, false, limits.stall, limits.maxBytes});
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status))
        return TransportError{TransportError::Kind::HttpStatus, static_cast<int>(status), {}};
    return body.bytes;
}

TransportResult getAndLog(const QString& url, const HttpGetLimits& limits,
                          const Abandoned& abandoned = neverAbandoned)
{
    QElapsedTimer timer;
    timer.start();
    const TransportResult result = httpGet(url, limits, abandoned);
    logOutcome(QStringLiteral("download from"), url, timer, result);
    return result;
}

// Where a reply comes back: an object of the receiver's thread that hands the result on, unless
// the receiver went meanwhile.
class Delivery : public QObject
{
public:
    Delivery(QObject* parent, ReplyHandler done) : QObject(parent), done_(std::move(done)) {}

    void deliver(const TransportResult& result)
    {
        deleteLater();
        if (!abandoned->load())
            done_(result);
    }

    const std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);

private:
    ReplyHandler done_;
};

} // namespace

TransportResult PostForm(const QString& url, const QStringList& lines, const PostFormLimits& limits)
{
    return postAndLog(QStringLiteral("form post"), url, lines, limits);
}

TransportResult HttpGet(const QString& url, const HttpGetLimits& limits)
{
    return getAndLog(url, limits);
}

HttpTransport::HttpTransport(const HttpTransportLimits& limits)
    : limits_(limits), closing_(std::make_shared<std::atomic<bool>>(false)),
      deliveries_(std::make_unique<QObject>()), workers_(std::make_unique<QThreadPool>())
{
    workers_->setMaxThreadCount(std::max(1, limits.maxThreads));
}

HttpTransport::~HttpTransport()
{
    closing_->store(true);
    // The requests still waiting for a thread are never sent.
    workers_->clear();
    workers_->waitForDone();
    // The deliveries that never came back go with deliveries_, their queued replies with them.
}

void HttpTransport::runInBackground(QObject* receiver, ReplyHandler done, Work work)
{
    auto* delivery = new Delivery(deliveries_.get(), std::move(done));
    const std::shared_ptr<std::atomic<bool>> abandoned = delivery->abandoned;
    QObject::connect(receiver, &QObject::destroyed, delivery, [abandoned] { abandoned->store(true); });
    workers_->start([delivery, abandoned, closing = closing_, work = std::move(work)] {
        const auto unwanted = [&] { return abandoned->load() || closing->load(); };
        // A request that waited for a thread while its receiver went is not sent at all.
        const TransportResult result = unwanted() ? TransportResult(abandonedFailure()) : work(unwanted);
        // The delivery lives until its reply is handed on, or until the transport has waited for
        // this thread: posting to it here is safe.
        QMetaObject::invokeMethod(
            delivery, [delivery, result] { delivery->deliver(result); }, Qt::QueuedConnection);
    });
}

// The three requests of the transport, each made of what it needs from this thread (the
// addresses come from the environment) and run wherever the returned work is called.
HttpTransport::Work HttpTransport::envelopeWork(const RequestEnvelope& envelope) const
{
    return [what = QStringLiteral("request f=%1").arg(static_cast<int>(envelope.code())),
            url = platform::ServiceBaseUrl(), line = envelope.formLine(), limits = limits_.post](
               const Abandoned& abandoned) { return postAndLog(what, url, {line}, limits, abandoned); };
}

HttpTransport::Work HttpTransport::gatewayWork(const QString& message) const
{
    return [url = GatewayRequestUrl(platform::MessageGatewayUrl()), message,
            limits = limits_.post](const Abandoned& abandoned) {
        return postAndLog(QStringLiteral("verification message"), url, {message}, limits, abandoned);
    };
}

HttpTransport::Work HttpTransport::pictureWork() const
{
    return [url = GroupPictureUrl(), limits = limits_.download](const Abandoned& abandoned) {
        return getAndLog(url, limits, abandoned);
    };
}

void HttpTransport::post(const RequestEnvelope& envelope, QObject* receiver, ReplyHandler done)
{
    runInBackground(receiver, std::move(done), envelopeWork(envelope));
}

void HttpTransport::postToGateway(const QString& message, QObject* receiver, ReplyHandler done)
{
    runInBackground(receiver, std::move(done), gatewayWork(message));
}

void HttpTransport::downloadGroupPicture(QObject* receiver, ReplyHandler done)
{
    runInBackground(receiver, std::move(done), pictureWork());
}

TransportResult HttpTransport::post(const RequestEnvelope& envelope)
{
    return envelopeWork(envelope)(neverAbandoned);
}

TransportResult HttpTransport::postToGateway(const QString& message)
{
    return gatewayWork(message)(neverAbandoned);
}

TransportResult HttpTransport::downloadGroupPicture()
{
    return pictureWork()(neverAbandoned);
}

QString GroupPictureUrl()
{
    const platform::Endpoints e = platform::endpoints();
    return QStringLiteral("http://%1:%2/down/wx.jpg").arg(e.serviceHost).arg(e.picturePort);
}

} // namespace orvandel::protocol
