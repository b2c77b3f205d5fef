#pragma once

#include <utility>

namespace orvandel::platform {

// The seam of one family of operating-system services (the clock, the process exit, the
// settings file, message boxes, the desktop, the keyring, the tone): `current()` is the real
// service unless a test's fake has taken its place for the fake's lifetime.
//
// `Service` derives from Replaceable<Service>, gives it its real service through a private
// static `real()` (Replaceable<Service> a friend), and defines the replacement's slot in its own
// source file, so that no module reads another's state through a header:
//     template <> Service* Replaceable<Service>::replacement_ = nullptr;
template <typename Service> class Replaceable
{
public:
    // The service in use: a test's replacement while one is installed, otherwise the real one.
    static Service& current() { return replacement_ ? *replacement_ : Service::real(); }

protected:
    // Makes `replacement` the service in use and returns the one it replaces (nullptr: the real
    // one), which the replacement puts back when it goes.
    static Service* replace(Service* replacement) { return std::exchange(replacement_, replacement); }

private:
    static Service* replacement_;
};

} // namespace orvandel::platform
