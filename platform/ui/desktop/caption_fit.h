#pragma once

#include <FL/Fl_Widget.H>

namespace qorv::platform::ui::desktop {

// The font the twips layouts were drawn for: the classic dialog font, 8 points at 96 dots
// per inch.
inline constexpr int kDialogFontSize = 11;
// Below this a caption is no longer read; it is cut at its box instead.
inline constexpr int kSmallestFontSize = 8;

// Gives the widget's caption the dialog font size, or the largest smaller one at which it
// fits the room its widget draws it in (its box, less the box's frame, a check mark's
// place and the caption's inner margin).
void FitCaption(Fl_Widget& widget);

}  // namespace qorv::platform::ui::desktop
