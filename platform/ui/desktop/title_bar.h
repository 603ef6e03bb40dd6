#pragma once

#include <FL/Fl_Window.H>

namespace qorv::platform::ui::desktop {

// Asks the window manager for a title bar without minimise and maximise buttons, as a
// dialog-style form has: only moving and closing remain. The window must be shown.
void DropMinMaxButtons(Fl_Window& window);

// The window manager functions the window asks for (the motif hints' bits), or -1 when
// it states none.
long RequestedWindowFunctions(Fl_Window& window);

// Whether the window's callback runs for the Escape key, which the toolkit turns into a
// close request, rather than for the title bar's close button. A Windows form without a
// cancel button ignores Escape, so such a window must not close for it.
bool ClosingForEscape();

// Bits of the window manager functions.
inline constexpr long kFunctionMinimize = 8;
inline constexpr long kFunctionMaximize = 16;
inline constexpr long kFunctionClose = 32;

}  // namespace qorv::platform::ui::desktop
