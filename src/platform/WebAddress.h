#pragma once

#include <QString>

#include <functional>

namespace orvandel::platform {

// Hands a web address to the desktop. Only http and https addresses are opened: anything
// else (a file path, a script scheme) may come from the network and is refused.
// Returns whether the address was handed over.
bool OpenWebAddress(const QString& address);

bool IsWebAddress(const QString& address);

// Tests observe opened addresses instead of starting a browser.
using WebAddressHook = std::function<void(const QString&)>;
class ScopedWebAddressHook {
public:
    explicit ScopedWebAddressHook(WebAddressHook hook);
    ~ScopedWebAddressHook();
    ScopedWebAddressHook(const ScopedWebAddressHook&) = delete;
    ScopedWebAddressHook& operator=(const ScopedWebAddressHook&) = delete;

private:
    WebAddressHook previous_;
};

} // namespace orvandel::platform
