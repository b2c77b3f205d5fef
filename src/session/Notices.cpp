/*
 * Shows a notice in the platform's information or error message box, as its kind says, owned by
 * the given widget.
 */
#include "session/Notices.h"

#include "platform/widgets/MessageBoxes.h"

namespace orvandel::session {

void ShowNotice(const QWidget* owner, const Notice& notice)
{
    switch (notice.kind) {
    case Notice::Kind::Information:
        platform::ShowInfoMessage(owner, notice.text);
        break;
    case Notice::Kind::Error:
        platform::ShowErrorMessage(owner, notice.text);
        break;
    }
}

} // namespace orvandel::session
