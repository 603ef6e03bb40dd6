#pragma once

#include <FL/Fl_Widget.H>

#include "platform/ui/control.h"

namespace qorv::platform::ui::desktop {

// FLTK's colour for a form colour (red + 256 * green + 65536 * blue).
Fl_Color ToFlColor(int color);

// Shows the control's caption or text, value, enabled and visible state, text colour and
// tool tip on its widget, touching only what differs; true when something changed.
bool ShowControlState(const Control& control, Fl_Widget& widget);

}  // namespace qorv::platform::ui::desktop
