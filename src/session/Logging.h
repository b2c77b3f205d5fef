#pragma once

#include <QLoggingCategory>

// The session module's log lines ("orvandel.session"): where the remembered password is kept.
Q_DECLARE_LOGGING_CATEGORY(lcSession)
