#include "session/Notices.h"

#include "platform/widgets/MessageBoxes.h"

namespace orvandel::session {

void ShowNotice(const Notice& notice)
{
    switch (notice.kind) {
    case Notice::Kind::Information:
        platform::ShowInfoMessage(notice.text);
        break;
    case Notice::Kind::Error:
        platform::ShowErrorMessage(notice.text);
        break;
    }
}

} // namespace orvandel::session
