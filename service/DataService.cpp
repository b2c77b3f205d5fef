#include "service/DataService.h"

#include "service/CappedHttpServer.h"
#include "service/GroupPicture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace orvandel::service {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
void configure(httplib::Server& server)
{
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    // Replies go out as a header write and a body write; without this the body can wait
    // for a delayed acknowledgement of the header.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100);
}

// The library listens with a backlog of 5, too short for a burst of new connections: the
// ones that do not fit wait a whole second for the retransmitted handshake. Listening again
// on the same socket raises the backlog.
constexpr int kListenBacklog = 1024;

} // namespace

ServiceClock MakeServiceClock(const ServiceOptions& options)
{
    if (options.fixedNow)
        return ServiceClock(*options.fixedNow, options.speedGiven ? options.speed : 0.0);
    if (options.speedGiven && options.speed != 1.0)
        return ServiceClock::fasterFromNow(options.speed);
    return ServiceClock();
}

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

bool DataService::startServer(CappedHttpServer& server, int port, quint16* bound, QString* error)
{
    const std::string host = options_.bindAddress.toStdString();
    // Plain SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a
    // second service start on a port that is already taken and silently share it.
    auto listenFd = std::make_shared<int>(-1);
    server.set_socket_options([listenFd](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listenFd = sock;
    });
    if (port == 0) {
        const int chosen = server.bind_to_any_port(host);
        if (chosen <= 0) {
            *error = QStringLiteral("cannot listen on %1 (any port)").arg(options_.bindAddress);
            return false;
        }
        *bound = static_cast<quint16>(chosen);
    } else {
        if (!server.bind_to_port(host, port)) {
            *error = QStringLiteral("cannot listen on %1:%2").arg(options_.bindAddress).arg(port);
            return false;
        }
        *bound = static_cast<quint16>(port);
    }
    if (*listenFd >= 0)
        ::listen(*listenFd, kListenBacklog);
    threads_.emplace_back([&server] { server.listen_after_bind(); });
    // Wait until it accepts, so that an early stop() cannot miss the running server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

bool DataService::start(QString* error)
{
    QString scratch;
    QString& why = error ? *error : scratch;
    if (started_)
        return true;
    if (!accounts_.open(options_.databasePath, &why))
        return false;
    if (!accounts_.ensure(QString::fromLatin1(kDemoAccount), QByteArray(kDemoPassword))) {
        why = QStringLiteral("cannot create the demo account in %1").arg(options_.databasePath);
        return false;
    }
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
    handler_ = std::make_unique<RequestHandler>(accounts_, market_, clock_, settings, console_);
    publisher_ = std::make_unique<SignalPublisher>(*handler_, signals_, &heartbeats_, clock_, console_);
    handler_->setSignals(&signals_, publisher_.get());
    handler_->setMovedListener([this](const QString& phone) { registry_.forget(phone); });
    pictureJpeg_ = MakeGroupPictureJpeg();
    if (pictureJpeg_.isEmpty()) {
        why = QStringLiteral("cannot make the group picture (no JPEG writer)");
        return false;
    }

    http_ = std::make_unique<CappedHttpServer>(kMaxBodyBytes);
    configure(*http_);
    http_->postWithBody(
        "/QH", [this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
            in_addr peer{};
            const quint32 address =
                ::inet_pton(AF_INET, req.remote_addr.c_str(), &peer) == 1 ? ntohl(peer.s_addr) : 0;
            const HttpAnswer answer = handler_->handleForm(QByteArray::fromStdString(body), address);
            res.status = answer.status;
            res.set_content(answer.body.constData(), static_cast<size_t>(answer.body.size()), kJson);
        });
    // The token and the channel come in the query.
    http_->postWithBody("/message/sendmessage", [this](const httplib::Request& req, const std::string& body,
                                                       httplib::Response& res) {
        const HttpAnswer answer = handler_->handleGateway(
            QString::fromStdString(req.get_param_value("access_token")),
            QString::fromStdString(req.get_param_value("cid")), QByteArray::fromStdString(body));
        res.status = answer.status;
        res.set_content(answer.body.constData(), static_cast<size_t>(answer.body.size()), kJson);
    });

    picture_ = std::make_unique<CappedHttpServer>(kMaxBodyBytes);
    configure(*picture_);
    picture_->Get("/down/wx.jpg", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(pictureJpeg_.constData(), static_cast<size_t>(pictureJpeg_.size()), "image/jpeg");
    });

    started_ = true;
    if (!startServer(*http_, options_.httpPort, &httpPort_, &why) ||
        !startServer(*picture_, options_.picturePort, &picturePort_, &why) ||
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
    if (!started_)
        return;
    started_ = false;
    if (publisher_)
        publisher_->stop();
    if (http_)
        http_->stop();
    if (picture_)
        picture_->stop();
    for (std::thread& t : threads_) {
        if (t.joinable())
            t.join();
    }
    threads_.clear();
    heartbeats_.stop();
    signals_.close();
    accounts_.close();
}

} // namespace orvandel::service
