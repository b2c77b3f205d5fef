#include "session/RunningRequest.h"

namespace orvandel::session {

RunningRequest::RunningRequest(QObject* parent) : QObject(parent) {}

bool RunningRequest::begin()
{
    if (busy())
        return false;
    receiver_ = new QObject(this);
    emit busyChanged(true);
    return true;
}

void RunningRequest::end()
{
    if (!busy())
        return;
    // Deleted at once, so that a reply already queued is dropped as well.
    delete receiver_;
    receiver_ = nullptr;
    emit busyChanged(false);
}

} // namespace orvandel::session
