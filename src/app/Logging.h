#pragma once

#include <QLoggingCategory>

namespace orvandel::app {

// Start-up, the main window's life and the program's end: "orvandel.app".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace orvandel::app
