#pragma once

#include <QImage>

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::app {

// The group picture of the service, decoded as a JPEG; a null image when anything fails.
QImage LoadGroupPicture(protocol::Transport& transport);

} // namespace orvandel::app
