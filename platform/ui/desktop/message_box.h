#pragma once

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui::desktop {

// Shows a modal message box with the style's buttons (German captions, as the system's
// texts are) and icon, and returns the MsgBoxResult of the button pressed. Closing the box
// answers Cancel where it has that button, OK where OK is its only one, and is refused
// otherwise.
int RunMessageBox(const MessageBoxRequest& request);

}  // namespace qorv::platform::ui::desktop
