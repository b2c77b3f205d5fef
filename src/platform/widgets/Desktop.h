#pragma once

#include "platform/Replaceable.h"

#include <QString>
#include <QUrl>

namespace orvandel::platform {

// The desktop's own programs: the web browser for an address, the spreadsheet program for a file.
class Desktop : public Replaceable<Desktop>
{
public:
    virtual ~Desktop() = default;
    // Hands the address to the program the desktop chooses; false when none takes it.
    virtual bool open(const QUrl& url) = 0;

private:
    friend class Replaceable<Desktop>;
    // The service itself: the desktop's launcher.
    static Desktop& real();
};

template <> Desktop* Replaceable<Desktop>::replacement_;

// True for an http or https address with a host.
bool IsWebAddress(const QString& address);

// Opens a web address in the browser. Only http and https addresses are opened: anything else
// (a file path, a script scheme) may come from the network and is refused.
// Returns whether the address was handed over.
bool OpenWebAddress(const QString& address);

} // namespace orvandel::platform
