#include "platform/ui/desktop/placement.h"

#include <FL/Fl.H>

#include <algorithm>

namespace qorv::platform::ui::desktop {
namespace {

constexpr int kCascadeCorner = 24;
// About one title bar, as Windows steps its cascade.
constexpr int kCascadeStep = 26;

// The least room the toolkit leaves a bordered window's frame when it shows it (a title bar
// above, a line on the other sides): a place closer to the screen's edge is moved once the
// window shows, and the window would not stand where it was put.
constexpr int kFrameTop = 20;
constexpr int kFrameSide = 1;

// The point kept on the screen, so the whole window and its frame show where it fits.
void MoveOnScreen(Fl_Window& window, int x, int y) {
  const int top = window.border() ? kFrameTop : 0;
  const int side = window.border() ? kFrameSide : 0;
  window.position(std::clamp(x, side, std::max(side, Fl::w() - side - window.w())),
                  std::clamp(y, top, std::max(top, Fl::h() - side - window.h())));
}

// The window that had the last event, as the toolkit orders its shown windows.
Fl_Window* OwnerOf(const Fl_Window& window) {
  for (Fl_Window* shown = Fl::first_window(); shown; shown = Fl::next_window(shown)) {
    if (shown != &window && shown->visible()) return shown;
  }
  return nullptr;
}

}  // namespace

void Cascade::Place(Fl_Window& window) {
  int offset = kCascadeCorner + placed_ * kCascadeStep;
  if (offset + window.w() > Fl::w() || offset + window.h() > Fl::h()) {
    placed_ = 0;
    offset = kCascadeCorner;
  }
  ++placed_;
  MoveOnScreen(window, offset, offset);
}

void CentreOverOwner(Fl_Window& window) {
  const Fl_Window* owner = OwnerOf(window);
  const int centre_x = owner ? owner->x() + owner->w() / 2 : Fl::w() / 2;
  const int centre_y = owner ? owner->y() + owner->h() / 2 : Fl::h() / 2;
  MoveOnScreen(window, centre_x - window.w() / 2, centre_y - window.h() / 2);
}

}  // namespace qorv::platform::ui::desktop
