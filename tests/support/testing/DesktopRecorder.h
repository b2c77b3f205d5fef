#pragma once

#include "platform/widgets/Desktop.h"

#include <QStringList>

namespace orvandel::test {

// Records what would be handed to the desktop's programs instead of starting them, from its
// creation to its destruction. `accepts` false plays a desktop with no program for it.
class DesktopRecorder : public platform::Desktop
{
public:
    DesktopRecorder() : previous_(replace(this)) {}
    ~DesktopRecorder() override { replace(previous_); }
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    bool open(const QUrl& url) override
    {
        opened << url.toString();
        return accepts;
    }

    QStringList opened;
    bool accepts = true;

private:
    Desktop* previous_;
};

} // namespace orvandel::test
