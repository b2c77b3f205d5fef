/*
 * Defines the account logging category that the header declares.
 */
#include "account/Logging.h"

namespace orvandel::account {

Q_LOGGING_CATEGORY(lcAccount, "orvandel.account")

} // namespace orvandel::account
