#pragma once

#include "session/DataReplies.h"

namespace orvandel::session {

// Shows a feature's notice as a message box, an error or an information as its kind says.
void ShowNotice(const Notice& notice);

} // namespace orvandel::session
