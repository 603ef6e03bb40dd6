/*
 * A file-level depth counter lets only the outermost BusyPointer switch every open window to the
 * wait cursor and back, flushing so the change shows at once.
 */
#include "platform/ui/desktop/busy_pointer.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace qorv::platform::ui::desktop {
namespace {

int depth = 0;

void ShowPointer(Fl_Cursor cursor) {
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    window->cursor(cursor);
  }
  Fl::flush();
}

}  // namespace

BusyPointer::BusyPointer() {
  if (depth++ == 0) ShowPointer(FL_CURSOR_WAIT);
}

BusyPointer::~BusyPointer() {
  if (--depth == 0) ShowPointer(FL_CURSOR_DEFAULT);
}

}  // namespace qorv::platform::ui::desktop
