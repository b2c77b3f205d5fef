#pragma once

#include "session/DataReplies.h"

class QWidget;

namespace orvandel::session {

// Shows a feature's notice as a message box of `owner`, an error or an information as its kind
// says.
void ShowNotice(const QWidget* owner, const Notice& notice);

} // namespace orvandel::session
