#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace orvandel::service {

// The HTTP side: refusals and dropped connections ("orvandel.service.http").
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
// Each request and what it was answered ("orvandel.service.requests").
Q_DECLARE_LOGGING_CATEGORY(lcRequests)
// Heartbeats, pushes and the recording of signals ("orvandel.service.signals").
Q_DECLARE_LOGGING_CATEGORY(lcSignals)

// An IPv4 address in host byte order, dotted, for the log.
QString DottedAddress(quint32 address);

} // namespace orvandel::service
