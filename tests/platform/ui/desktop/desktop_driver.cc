#include "tests/platform/ui/desktop/desktop_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/event_loop.h"

namespace qorv::testing {
namespace {

constexpr int kSettleRounds = 20;
constexpr double kSettleSlice = 0.01;
constexpr double kModalPoll = 0.05;
constexpr int kModalPolls = 100;  // a menu's wait
// How long a person holds the button down for a click.
constexpr double kClickHold = 0.08;

struct PendingModal {
  std::function<void(Fl_Window&)> act;
  std::shared_ptr<DesktopDriver::ModalSeen> seen;
  int polls_left = kModalPolls;
  bool mapped = false;  // seen open on an earlier poll, so the server has mapped it
};

template <typename Visit>
void EachWidget(Fl_Group& group, const Visit& visit) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    visit(*child);
    if (Fl_Group* inner = child->as_group()) EachWidget(*inner, visit);
  }
}

void Note(Fl_Window& window, DesktopDriver::ModalSeen& seen) {
  seen.opened = true;
  seen.title = window.label() ? window.label() : "";
  EachWidget(window, [&](Fl_Widget& widget) {
    if (widget.label() == nullptr || !widget.visible()) return;
    (dynamic_cast<Fl_Button*>(&widget) ? seen.buttons : seen.boxes).push_back(widget.label());
  });
}

void ServeModal(void* data) {
  auto* pending = static_cast<PendingModal*>(data);
  Fl_Window* modal = Fl::modal();
  const bool open = modal != nullptr && modal->shown();
  if ((!open || !pending->mapped) && --pending->polls_left > 0) {
    pending->mapped = open;
    XSync(fl_display, False);
    Fl::repeat_timeout(kModalPoll, ServeModal, data);
    return;
  }
  std::unique_ptr<PendingModal> done(pending);
  if (modal == nullptr) return;
  Note(*modal, *pending->seen);
  pending->act(*modal);
}

void SendButton(bool pressed) {
  XTestFakeButtonEvent(fl_display, 1, pressed ? True : False, CurrentTime);
  XFlush(fl_display);
}

// Presses the button at that point of the screen and lets a timer of the toolkit release it
// a person's hold later, so the release comes even when the press opened a loop of its own
// (a menu). `released`, when given, is set then.
void HeldClick(int x, int y, bool* released = nullptr) {
  XTestFakeMotionEvent(fl_display, -1, x, y, CurrentTime);
  SendButton(true);
  Fl::add_timeout(
      kClickHold,
      [](void* flag) {
        SendButton(false);
        if (flag) *static_cast<bool*>(flag) = true;
      },
      released);
}

// What the host's loop does between the toolkit's waits; a modal window's own loop (a box,
// a dialog, a menu) only waits.
void ServeLikeTheHost(double seconds) {
  XSync(fl_display, False);
  Fl::wait(seconds);
  if (Fl::modal() == nullptr && Fl::grab() == nullptr) platform::ui::DoEvents();
}

// A held click that returns once the button is up again.
void ClickAndRelease(int x, int y) {
  bool released = false;
  HeldClick(x, y, &released);
  while (!released) ServeLikeTheHost(kSettleSlice);
}

// A point of the widget, relative to its corner, on the screen.
std::pair<int, int> ScreenPoint(Fl_Widget& widget, int x, int y) {
  Fl_Window* window = widget.as_window() ? widget.as_window() : widget.window();
  const int offset_x = widget.as_window() ? 0 : widget.x();
  const int offset_y = widget.as_window() ? 0 : widget.y();
  return {window->x_root() + offset_x + x, window->y_root() + offset_y + y};
}

// Drawn afresh first: a window just mapped may not have been drawn yet.
std::unique_ptr<uchar[]> ReadPixels(Fl_Window& window) {
  window.redraw();
  Fl::flush();
  XSync(fl_display, False);
  window.make_current();
  return std::unique_ptr<uchar[]>(fl_read_image(nullptr, 0, 0, window.w(), window.h()));
}

}  // namespace

void DesktopDriver::OpenDisplay() { fl_open_display(); }

void DesktopDriver::Settle() {
  for (int round = 0; round < kSettleRounds; ++round) ServeLikeTheHost(kSettleSlice);
}

void DesktopDriver::Click(Fl_Widget& widget) { ClickAt(widget, widget.w() / 2, widget.h() / 2); }

void DesktopDriver::ClickAt(Fl_Widget& widget, int x, int y) {
  const auto [screen_x, screen_y] = ScreenPoint(widget, x, y);
  ClickScreen(screen_x, screen_y);
}

void DesktopDriver::ClickLine(Fl_Browser& list, int line) {
  fl_font(list.textfont(), list.textsize());
  const int height = fl_height();
  ClickAt(list, list.w() / 2, Fl::box_dy(list.box()) + (line - 1) * height + height / 2);
}

void DesktopDriver::DoubleClickAt(Fl_Widget& widget, int x, int y) {
  const auto [screen_x, screen_y] = ScreenPoint(widget, x, y);
  for (int click = 0; click < 2; ++click) ClickAndRelease(screen_x, screen_y);
  Settle();
}

void DesktopDriver::Type(const std::string& text) {
  const KeyCode shift = XKeysymToKeycode(fl_display, XK_Shift_L);
  for (char c : text) {
    // Printable ASCII characters are their own key symbols.
    const KeySym symbol = c == '\n'   ? XK_Return
                          : c == '\t' ? XK_Tab
                          : c == '\b' ? XK_BackSpace
                                      : static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(fl_display, symbol);
    const bool shifted = XkbKeycodeToKeysym(fl_display, code, 0, 0) != symbol;
    if (shifted) XTestFakeKeyEvent(fl_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
    XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(fl_display, shift, False, CurrentTime);
  }
  XFlush(fl_display);
  Settle();
}

void DesktopDriver::PressKey(unsigned long key_symbol) {
  const KeyCode code = XKeysymToKeycode(fl_display, key_symbol);
  XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
  XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
  XFlush(fl_display);
  Settle();
}

// The client message of the window manager's protocol: the toolkit hears it as the user's
// close request, as it would from a title bar (the test's X server runs no window manager).
void DesktopDriver::CloseFromTitleBar(Fl_Window& window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = fl_xid(&window);
  event.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(fl_display, fl_xid(&window), False, NoEventMask, &event);
  XFlush(fl_display);
  Settle();
}

std::shared_ptr<DesktopDriver::ModalSeen> DesktopDriver::OnNextModal(
    std::function<void(Fl_Window&)> act, double wait_seconds) {
  auto seen = std::make_shared<ModalSeen>();
  Fl::add_timeout(kModalPoll, ServeModal,
                  new PendingModal{std::move(act), seen,
                                   std::max(1, static_cast<int>(wait_seconds / kModalPoll))});
  return seen;
}

void DesktopDriver::ClickButton(Fl_Window& window, const std::string& caption) {
  Fl_Widget* found = nullptr;
  EachWidget(window, [&](Fl_Widget& widget) {
    if (!found && dynamic_cast<Fl_Button*>(&widget) && widget.visible() && widget.label() &&
        caption == widget.label()) {
      found = &widget;
    }
  });
  if (found) Click(*found);
}

void DesktopDriver::ClickScreen(int x, int y) {
  ClickAndRelease(x, y);
  Settle();
}

void DesktopDriver::ClickScreenLater(int x, int y) {
  struct PendingClick {
    int x;
    int y;
    int polls_left = kModalPolls;
    bool mapped = false;
  };
  // Once a menu holds the pointer (and the server has mapped it), the click is sent and left
  // to the menu's own loop.
  static void (*const serve)(void*) = [](void* data) {
    auto* click = static_cast<PendingClick*>(data);
    const bool open = Fl::grab() != nullptr;
    if ((!open || !click->mapped) && --click->polls_left > 0) {
      click->mapped = open;
      XSync(fl_display, False);
      Fl::repeat_timeout(kModalPoll, serve, data);
      return;
    }
    std::unique_ptr<PendingClick> done(click);
    HeldClick(click->x, click->y);
  };
  Fl::add_timeout(kModalPoll, serve, new PendingClick{x, y});
}

bool DesktopDriver::IsAbove(Fl_Window& upper, Fl_Window& lower) {
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root, &parent, &children,
                  &count)) {
    return false;
  }
  // From the bottom of the stack to its top.
  const std::vector<::Window> stack(children, children + count);
  XFree(children);
  const auto place = [&](Fl_Window& window) {
    return std::ranges::find(stack, fl_xid(&window)) - stack.begin();
  };
  return place(upper) > place(lower) && place(upper) < static_cast<long>(stack.size());
}

bool DesktopDriver::Screenshot(Fl_Window& window, const std::filesystem::path& file) {
  const auto pixels = ReadPixels(window);
  if (!pixels) return false;
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << window.w() << ' ' << window.h() << "\n255\n";
  out.write(reinterpret_cast<const char*>(pixels.get()),
            static_cast<std::streamsize>(window.w()) * window.h() * 3);
  return static_cast<bool>(out);
}

int DesktopDriver::DistinctColours(Fl_Window& window) {
  const auto pixels = ReadPixels(window);
  if (!pixels) return 0;
  std::set<int> colours;
  for (int i = 0; i < window.w() * window.h() * 3; i += 3) {
    colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
  }
  return static_cast<int>(colours.size());
}

}  // namespace qorv::testing
