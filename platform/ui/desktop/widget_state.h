#pragma once

#include <FL/Fl_Widget.H>

#include <optional>

#include "platform/ui/control.h"

namespace qorv::platform::ui::desktop {

// FLTK's colour for a form colour (red + 256 * green + 65536 * blue).
Fl_Color ToFlColor(int color);

// Shows on the widget what the program changed in its control since `shown`, the state the
// widget last agreed with (everything when there is none): caption or text, value, enabled
// and visible state, text colour and tool tip. A part the program left alone stays as the
// user has it, so a check box held down keeps its pressed look. `shown` becomes the
// control's state; true when the widget changed.
bool ShowControlState(const Control& control, std::optional<ControlState>& shown,
                      Fl_Widget& widget);

// The user changed the widget: its value or text is what it agrees with now.
void TakeUserChange(const Control& control, const Fl_Widget& widget, ControlState& shown);

}  // namespace qorv::platform::ui::desktop
