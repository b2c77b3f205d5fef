#pragma once

#include "service/AccountStore.h"
#include "service/HeartbeatEndpoint.h"
#include "service/MarketData.h"
#include "service/RequestHandler.h"
#include "service/ServiceClock.h"
#include "service/ServiceOptions.h"
#include "service/SignalPublisher.h"
#include "service/SignalStore.h"

#include <memory>

namespace orvandel::service {

class HttpServer;

// The demo account, created on the first start of every database.
inline constexpr const char* kDemoAccount = "13912345678";
inline constexpr const char* kDemoPassword = "demo123";

// The whole stand-in service: the data service and message gateway on the HTTP port, the
// group picture on the picture port, heartbeats on the UDP port. Start it, and stop it (or
// destroy it) from the thread that started it.
class DataService
{
public:
    explicit DataService(ServiceOptions options, RequestHandler::Console console = {});
    ~DataService();
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    bool start(QString* error);
    void stop();

    quint16 httpPort() const;
    quint16 picturePort() const;
    quint16 udpPort() const { return heartbeats_.port(); }

    AccountStore& accounts() { return accounts_; }
    HeartbeatRegistry& registry() { return registry_; }
    HeartbeatEndpoint& heartbeats() { return heartbeats_; }
    RequestHandler& handler() { return *handler_; }
    SignalStore& signalStore() { return signals_; }
    SignalPublisher& publisher() { return *publisher_; }
    const ServiceClock& clock() const { return clock_; }
    // The data service's HTTP side (null before `start`).
    HttpServer* http() { return http_.get(); }

private:
    ServiceOptions options_;
    RequestHandler::Console console_;
    ServiceClock clock_;
    AccountStore accounts_;
    MarketData market_;
    MarketReplies replies_{market_};
    HeartbeatRegistry registry_;
    HeartbeatEndpoint heartbeats_;
    SignalStore signals_;
    std::unique_ptr<RequestHandler> handler_;
    std::unique_ptr<SignalPublisher> publisher_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<HttpServer> picture_;
    QByteArray pictureJpeg_;
    bool started_ = false;
};

ServiceClock MakeServiceClock(const ServiceOptions& options);

} // namespace orvandel::service
