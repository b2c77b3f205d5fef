#include "app/GroupPicture.h"

#include "platform/Endpoints.h"
#include "platform/widgets/JpegDecoder.h"
#include "protocol/ServiceClient.h"

namespace orvandel::app {

QString GroupPictureUrl()
{
    const platform::Endpoints e = platform::endpoints();
    return QStringLiteral("http://%1:%2/down/wx.jpg").arg(e.serviceHost).arg(e.picturePort);
}

QImage LoadGroupPicture()
{
    // The main window waits for the picture while it is created, so the download is bounded.
    return platform::DecodeJpeg(protocol::HttpGet(GroupPictureUrl()));
}

} // namespace orvandel::app
