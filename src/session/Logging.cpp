#include "session/Logging.h"

Q_LOGGING_CATEGORY(lcSession, "orvandel.session")
