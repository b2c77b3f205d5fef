#pragma once

#include <QLoggingCategory>

namespace orvandel::account {

// Changes of password and sign-ups, never with a password or a code: "orvandel.account".
Q_DECLARE_LOGGING_CATEGORY(lcAccount)

} // namespace orvandel::account
