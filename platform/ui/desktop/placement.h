#pragma once

#include <FL/Fl_Window.H>

namespace qorv::platform::ui::desktop {

// Where Windows puts a new top-level window: the first near the screen's top-left corner,
// each next one a title bar further down and to the right, back at the corner once the next
// would leave the screen.
class Cascade {
 public:
  // Moves the window, not yet shown, to its place in the cascade.
  void Place(Fl_Window& window);

 private:
  int placed_ = 0;
};

// Moves a window that is about to show for another (a message box, a dialog, the progress
// window) to the middle of the window the user last acted in, kept on the screen; to the
// middle of the screen when no other window shows.
void CentreOverOwner(Fl_Window& window);

}  // namespace qorv::platform::ui::desktop
