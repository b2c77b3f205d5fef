#pragma once

#include <QLoggingCategory>

namespace orvandel::session {

// Logins, what data replies made the program do, and where the remembered password is kept:
// "orvandel.session".
Q_DECLARE_LOGGING_CATEGORY(lcSession)

} // namespace orvandel::session
