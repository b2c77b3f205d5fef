#pragma once

#include <QString>
#include <QUrl>

namespace orvandel::platform {

// The desktop's own programs: the web browser for an address, the spreadsheet program for a file.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Hands the address to the program the desktop chooses; false when none takes it.
    virtual bool open(const QUrl& url) = 0;

    // A test's replacement while one is installed, otherwise the desktop's launcher.
    static Desktop& current();

protected:
    // Makes `replacement` the desktop in use and returns the one it replaces (nullptr: the real one).
    static Desktop* replace(Desktop* replacement);
};

// True for an http or https address with a host.
bool IsWebAddress(const QString& address);

// Opens a web address in the browser. Only http and https addresses are opened: anything else
// (a file path, a script scheme) may come from the network and is refused.
// Returns whether the address was handed over.
bool OpenWebAddress(const QString& address);

} // namespace orvandel::platform
