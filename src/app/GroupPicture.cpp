#include "app/GroupPicture.h"

#include "platform/widgets/JpegDecoder.h"
#include "protocol/Transport.h"

namespace orvandel::app {

QImage LoadGroupPicture(protocol::Transport& transport)
{
    return platform::DecodeJpeg(transport.downloadGroupPicture());
}

} // namespace orvandel::app
