#include "app/GroupPicture.h"

#include "platform/Endpoints.h"
#include "platform/JpegDecoder.h"

#include <curl/curl.h>

#include <memory>

namespace orvandel::app {
namespace {

// Anything larger is not a picture for a 130 by 130 box.
constexpr qsizetype kMaxPictureBytes = 8 * 1024 * 1024;
// The main window waits for the picture while it is created. A server that accepts the
// connection and then sends nothing would otherwise hold the program at start for good.
constexpr long kStallSeconds = 10;
constexpr long kConnectSeconds = 10;

size_t appendBody(char* data, size_t size, size_t count, void* userdata)
{
    auto* body = static_cast<QByteArray*>(userdata);
    const size_t bytes = size * count;
    if (body->size() + static_cast<qsizetype>(bytes) > kMaxPictureBytes)
        return 0; // ends the transfer with an error
    body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

QString GroupPictureUrl()
{
    const platform::Endpoints e = platform::endpoints();
    return QStringLiteral("http://%1:%2/down/wx.jpg").arg(e.serviceHost).arg(e.picturePort);
}

QByteArray HttpGetBody(const QString& url)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return {};
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {};
    const QByteArray address = url.toUtf8();
    QByteArray body;
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(h) != CURLE_OK)
        return {};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return {};
    return body;
}

QImage loadwxpic()
{
    return platform::DecodeJpeg(HttpGetBody(GroupPictureUrl()));
}

} // namespace orvandel::app
