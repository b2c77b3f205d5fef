// Feeds arbitrary datagrams to the signal handler: parsing, the settings' filter, the beep gate,
// the catalogue and the pop-ups. Each input is one datagram and, split at new lines, one batch
// of datagrams that arrived together.

#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "platform/widgets/Tone.h"
#include "protocol/SignalWire.h"
#include "settings/AlertSettings.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The fuzzer must not make a sound.
class SilentTone : public orvandel::platform::Tone
{
public:
    SilentTone() { replace(this); }
    void play(int, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed, as the alerts below: Qt's own statics are gone by the time the exit
    // handlers would tear down the application and its windows.
    new QApplication(*argc, *argv);
    static SilentTone silence;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvandel::settings::AlertSettings settings;
    static auto& feed = *new orvandel::features::SignalFeed(settings);
    static auto& alerts = *new orvandel::alerts::SignalAlerts(feed, {});
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto signal = orvandel::protocol::DecodeSignalDatagram(bytes)) {
        // What parses must be usable as it stands.
        if (signal->code.isEmpty())
            __builtin_trap();
    }
    feed.handle(bytes);
    feed.handle(bytes.split('\n'));
    if (alerts.popupCount() > orvandel::alerts::SignalAlerts::kMaxOpenPopups)
        __builtin_trap();

    // Close the pop-ups now and then, so that closing and placing run too.
    if (size % 7 == 0) {
        for (orvandel::alerts::AlertPopup* popup : alerts.popups())
            popup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
