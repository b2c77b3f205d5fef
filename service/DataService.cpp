/*
 * Builds the service from its options and runs it. start opens the account and signal stores on
 * one database, wires the request handler and signal publisher over them, and renders the group
 * picture. It then starts the two HTTP servers, the heartbeat endpoint and, if asked, the
 * publisher's timer. stop undoes this, halting what serves or pushes before the stores close, and
 * the destructor calls it.
 */
#include "service/DataService.h"

#include "service/GroupPicture.h"
#include "service/HttpServer.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace orvandel::service {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Every answer from the request handler goes out as UTF-8 JSON with the handler's own status.
HttpReply jsonReply(const HttpAnswer& answer)
{
    return HttpReply{answer.status, answer.body, kJson};
}

} // namespace

// A fixed start time gives a clock at that time running at the given speed, or at speed 0.0 when
// none was given. Without one, only a speed other than 1.0 gives a faster clock, and anything else
// yields the default ServiceClock().
ServiceClock MakeServiceClock(const ServiceOptions& options)
{
    if (options.fixedNow)
        return ServiceClock(*options.fixedNow, options.speedGiven ? options.speed : 0.0);
    if (options.speedGiven && options.speed != 1.0)
        return ServiceClock::fasterFromNow(options.speed);
    return ServiceClock();
}

// The heartbeat endpoint accepts a sender only if the account store says that phone is logged in
// from that address; clock_ is built from options_, which is declared, and so initialised, before
// it.
DataService::DataService(ServiceOptions options, RequestHandler::Console console)
    : options_(std::move(options)), console_(std::move(console)), clock_(MakeServiceClock(options_)),
      heartbeats_(registry_, [this](const QString& phone, quint32 address) {
          return accounts_.loggedInFrom(phone, address);
      })
{
}

DataService::~DataService()
{
    stop();
}

// 0 until start has made the server.
quint16 DataService::httpPort() const
{
    return http_ ? http_->port() : 0;
}

quint16 DataService::picturePort() const
{
    return picture_ ? picture_->port() : 0;
}

bool DataService::start(QString* error)
{
    // A null error pointer is allowed; the reason then goes to scratch and is lost.
    QString scratch;
    QString& why = error ? *error : scratch;
    // A second start while running changes nothing and reports success.
    if (started_)
        return true;
    if (!accounts_.open(options_.databasePath, &why))
        return false;
    if (!accounts_.ensure(QString::fromLatin1(kDemoAccount), QByteArray(kDemoPassword))) {
        why = QStringLiteral("cannot create the demo account in %1").arg(options_.databasePath);
        return false;
    }
    // Phones are trimmed before freezing; an unknown one only warns through the console, if there
    // is one, and does not stop the start.
    for (const QString& phone : options_.frozenAccounts) {
        if (!accounts_.setFrozen(phone.trimmed(), true) && console_)
            console_(QStringLiteral("warning: no account %1 to freeze").arg(phone));
    }

    if (!signals_.open(options_.databasePath, &why))
        return false;

    HandlerSettings settings;
    settings.minVersion = options_.minVersion;
    settings.downloadUrl = options_.downloadUrl;
    settings.gatewayToken = options_.gatewayToken;
    handler_ = std::make_unique<RequestHandler>(accounts_, replies_, clock_, settings, console_);
    publisher_ = std::make_unique<SignalPublisher>(replies_, signals_, &heartbeats_, clock_, console_);
    handler_->setSignals(&signals_, publisher_.get());
    // When the handler reports a phone as moved, its entry in the heartbeat registry is dropped.
    handler_->setMovedListener([this](const QString& phone) { registry_.forget(phone); });
    pictureJpeg_ = MakeGroupPictureJpeg();
    if (pictureJpeg_.isEmpty()) {
        why = QStringLiteral("cannot make the group picture (no JPEG writer)");
        return false;
    }

    http_ = std::make_unique<HttpServer>(kMaxBodyBytes);
    const std::chrono::milliseconds replyDelay(options_.replyDelayMs);
    HttpServer::QuickHandler atOnce;
    // A delayed reply waits on a worker: none is answered on the thread that serves every connection.
    if (replyDelay.count() == 0) {
        // Answers only what answerAtOnce can settle and returns nullopt for anything else; it
        // stays empty whenever a reply delay is set.
        atOnce = [this](const HttpRequest& request) -> std::optional<HttpReply> {
            if (const auto answer = handler_->answerAtOnce(request.body, request.peerAddress))
                return jsonReply(*answer);
            return std::nullopt;
        };
    }
    http_->post(
        "/QH",
        [this, replyDelay](const HttpRequest& request) {
            // Sleeps replyDelayMs, which is zero when no delay is set, before handling the form.
            std::this_thread::sleep_for(replyDelay);
            return jsonReply(handler_->handleForm(request.body, request.peerAddress));
        },
        atOnce);
    // The token and the channel come in the query.
    http_->post("/message/sendmessage", [this](const HttpRequest& request) {
        return jsonReply(handler_->handleGateway(QString::fromUtf8(request.query.value("access_token")),
                                                 QString::fromUtf8(request.query.value("cid")),
                                                 request.body));
    });

    picture_ = std::make_unique<HttpServer>(kMaxBodyBytes);
    picture_->get("/down/wx.jpg", [this](const HttpRequest&) {
        return HttpReply{200, pictureJpeg_, "image/jpeg"};
    });

    // Set before the servers start so that stop, on any failure below, stops whatever did start
    // and closes both stores.
    started_ = true;
    if (!http_->start(options_.bindAddress, static_cast<quint16>(options_.httpPort), &why) ||
        !picture_->start(options_.bindAddress, static_cast<quint16>(options_.picturePort), &why) ||
        !heartbeats_.start(options_.bindAddress, static_cast<quint16>(options_.udpPort), &why)) {
        stop();
        return false;
    }
    if (options_.signalsOn)
        publisher_->start(std::chrono::milliseconds(std::llround(options_.demoSignalSeconds * 1000)));
    return true;
}

void DataService::stop()
{
    // Repeated calls, and calls before start, return here.
    if (!started_)
        return;
    started_ = false;
    // The publisher stops first and the stores close last, after everything that reads them has
    // stopped.
    if (publisher_)
        publisher_->stop();
    if (http_)
        http_->stop();
    if (picture_)
        picture_->stop();
    heartbeats_.stop();
    signals_.close();
    accounts_.close();
}

} // namespace orvandel::service
