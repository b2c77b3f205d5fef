#pragma once

#include <QLoggingCategory>

namespace orvandel::protocol {

// Requests, their replies and what became of them: "orvandel.protocol".
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)

} // namespace orvandel::protocol
