#include "app/GroupPicture.h"

#include "platform/widgets/JpegDecoder.h"
#include "protocol/Transport.h"

namespace orvandel::app {

void LoadGroupPicture(protocol::Transport& transport, QObject* receiver,
                      std::function<void(const QImage&)> show)
{
    transport.downloadGroupPicture(receiver,
                                   [show = std::move(show)](const protocol::TransportResult& result) {
                                       // A picture that did not come is no picture: the transport's log says
                                       // why.
                                       show(platform::DecodeJpeg(result.body()));
                                   });
}

} // namespace orvandel::app
