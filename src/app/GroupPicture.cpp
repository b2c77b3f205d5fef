#include "app/GroupPicture.h"

#include "platform/widgets/JpegDecoder.h"
#include "protocol/Transport.h"

namespace orvandel::app {

void LoadGroupPicture(protocol::Transport& transport, QObject* receiver, std::function<void(const QImage&)> show)
{
    transport.downloadGroupPicture(receiver, [show = std::move(show)](const QByteArray& body) {
        show(platform::DecodeJpeg(body));
    });
}

} // namespace orvandel::app
