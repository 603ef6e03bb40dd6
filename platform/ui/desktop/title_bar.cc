/*
 * Sets and reads the Motif window manager hints on a toolkit window's X11 window.
 * DropMinMaxButtons writes hints that allow only moving and closing and keep the border, title and
 * menu decorations. RequestedWindowFunctions reads the function bits back, or -1. ClosingForEscape
 * tells a window callback that it runs because of Escape. The first two use the window's X id, so
 * the window needs one.
 */
#include "platform/ui/desktop/title_bar.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace qorv::platform::ui::desktop {
namespace {

// The motif window manager hints, as the property holds them.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long input_mode;
  unsigned long status;
};

constexpr unsigned long kHintsFunctions = 1;
constexpr unsigned long kHintsDecorations = 2;
constexpr unsigned long kFunctionMove = 4;
constexpr unsigned long kDecorBorder = 2;
constexpr unsigned long kDecorTitle = 8;
constexpr unsigned long kDecorMenu = 16;
// Format-32 property data is passed to Xlib as longs, so the five fields of the struct count as
// five items.
constexpr int kHintsLength = sizeof(MotifHints) / sizeof(long);

Atom MotifHintsAtom() { return XInternAtom(fl_display, "_MOTIF_WM_HINTS", False); }

}  // namespace

void DropMinMaxButtons(Fl_Window& window) {
  // Both flag bits are set, so the manager applies the functions field as well as the decorations
  // field.
  MotifHints hints{.flags = kHintsFunctions | kHintsDecorations,
                   .functions = kFunctionMove | kFunctionClose,
                   .decorations = kDecorBorder | kDecorTitle | kDecorMenu,
                   .input_mode = 0,
                   .status = 0};
  const Atom atom = MotifHintsAtom();
  XChangeProperty(fl_display, fl_xid(&window), atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), kHintsLength);
}

long RequestedWindowFunctions(Fl_Window& window) {
  const Atom atom = MotifHintsAtom();
  Atom type;
  int format;
  unsigned long count;
  unsigned long left;
  unsigned char* data = nullptr;
  // Reads up to kHintsLength items of the property without deleting it. A failure or a null buffer
  // both give -1.
  if (XGetWindowProperty(fl_display, fl_xid(&window), atom, 0, kHintsLength, False, atom, &type,
                         &format, &count, &left, &data) != Success ||
      data == nullptr) {
    return -1;
  }
  const auto* hints = reinterpret_cast<const MotifHints*>(data);
  // count >= 2 means flags and functions were both read. The functions field counts only when its
  // flag bit is set.
  const long functions =
      count >= 2 && (hints->flags & kHintsFunctions) ? static_cast<long>(hints->functions) : -1;
  // The buffer was allocated by Xlib and is released here, after the value has been copied.
  XFree(data);
  return functions;
}

// Escape reaches a window as an FL_SHORTCUT event when no widget takes it. Window callbacks use
// this test to tell that close from the close button.
bool ClosingForEscape() { return Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape; }

}  // namespace qorv::platform::ui::desktop
