#pragma once

#include <QImage>

#include <functional>

class QObject;

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::app {

// Downloads the group picture of the service and hands it, decoded as a JPEG, to `show` once it
// is in (a null image when anything failed), unless `receiver` is gone by then.
void LoadGroupPicture(protocol::Transport& transport, QObject* receiver,
                      std::function<void(const QImage&)> show);

} // namespace orvandel::app
