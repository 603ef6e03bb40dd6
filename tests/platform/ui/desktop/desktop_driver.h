#pragma once

#include <FL/Fl_Browser.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorv::testing {

// A user at the desktop, through the X server's test extension: the pointer moves and
// clicks and keys are typed as real input events, which the toolkit then serves.
class DesktopDriver {
 public:
  // Connects the toolkit to the X server that DISPLAY names.
  static void OpenDisplay();
  // Serves events until the X server has nothing more for the toolkit: the toolkit's, and
  // between its waits the event loop's pass (DoEvents), as the host's loop does.
  static void Settle();
  // Clicks as a person does, pressing, holding about 80 ms and releasing, the middle of
  // the widget (or a point of it, relative to its corner).
  static void Click(Fl_Widget& widget);
  static void ClickAt(Fl_Widget& widget, int x, int y);
  // Such a click on the middle of a line of a list, as a person aims at its text.
  static void ClickLine(Fl_Browser& list, int line);
  // Two such clicks in quick succession at a point of the widget.
  static void DoubleClickAt(Fl_Widget& widget, int x, int y);
  // Types printable ASCII characters, "\n" as Enter, "\t" as Tab and "\b" as Backspace, into
  // the focused widget.
  static void Type(const std::string& text);
  // Presses and releases one key (a key symbol of X, which the toolkit's FL_Escape,
  // FL_Page_Up, ... are).
  static void PressKey(unsigned long key_symbol);
  // What the window manager sends when the user clicks the title bar's close button.
  static void CloseFromTitleBar(Fl_Window& window);
  // What a modal window showed while it was open.
  struct ModalSeen {
    bool opened = false;
    std::string title;
    std::vector<std::string> buttons;  // captions, in order
    std::vector<std::string> boxes;    // captions of the other widgets that have one
  };
  // Once the next modal window is open, `act` runs on it (a timer of the toolkit runs it
  // from inside the modal loop) after what it shows is noted in the result. The toolkit's
  // timers are looked for about `wait_seconds` while they are served.
  static std::shared_ptr<ModalSeen> OnNextModal(std::function<void(Fl_Window&)> act,
                                                double wait_seconds = 5);
  // Clicks the modal window's button of that caption, wherever it sits among its groups.
  static void ClickButton(Fl_Window& window, const std::string& caption);
  // Clicks at a point of the screen, now or from a timer of the toolkit (for a menu that
  // runs its own loop once it is open).
  static void ClickScreen(int x, int y);
  static void ClickScreenLater(int x, int y);
  // Whether `upper` stands over `lower` in the X server's stacking order.
  static bool IsAbove(Fl_Window& upper, Fl_Window& lower);
  // The window's pixels as a binary PPM; false when they could not be read.
  static bool Screenshot(Fl_Window& window, const std::filesystem::path& file);
  // How many different colours the window shows (a window that drew nothing shows one).
  static int DistinctColours(Fl_Window& window);
};

}  // namespace qorv::testing
