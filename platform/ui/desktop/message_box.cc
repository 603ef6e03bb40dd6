/*
 * Builds and runs a modal message box from a MessageBoxRequest. The style's button and icon bits
 * choose the captions, the results and an optional round symbol. The prompt is measured to size
 * the window, and the buttons are centred below it. RunMessageBox makes the window on the stack
 * and waits until it hides; a button, or a permitted close, stores the answer and hides it.
 */
#include "platform/ui/desktop/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/desktop/placement.h"
#include "platform/ui/msgbox.h"

namespace qorv::platform::ui::desktop {
namespace {

// The button set and the icon are separate bit fields of style, taken apart with these masks.
constexpr int kButtonsMask = 7;
constexpr int kIconMask = 0x70;
constexpr int kPadding = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 420;
// A box closed from inside a nested loop leaves no event to wake this one.
constexpr double kModalWaitSeconds = 0.1;

struct ButtonChoice {
  const char* caption;
  int result;
};

// Any button value not listed falls back to a lone OK.
std::vector<ButtonChoice> ButtonsOf(int style) {
  switch (style & kButtonsMask) {
    case kOkCancel:
      return {{"OK", kOk}, {"Abbrechen", kCancel}};
    case kAbortRetryIgnore:
      return {{"Abbrechen", kAbort}, {"Wiederholen", kRetry}, {"Ignorieren", kIgnore}};
    case kYesNoCancel:
      return {{"Ja", kYes}, {"Nein", kNo}, {"Abbrechen", kCancel}};
    case kYesNo:
      return {{"Ja", kYes}, {"Nein", kNo}};
    case kRetryCancel:
      return {{"Wiederholen", kRetry}, {"Abbrechen", kCancel}};
    default:
      return {{"OK", kOk}};
  }
}

struct IconSpec {
  const char* symbol;
  Fl_Color color;
  Fl_Color symbol_color;
};

std::optional<IconSpec> IconOf(int style) {
  switch (style & kIconMask) {
    case kCritical:
      return IconSpec{"X", FL_RED, FL_WHITE};
    case kQuestion:
      return IconSpec{"?", FL_BLUE, FL_WHITE};
    case kExclamation:
      return IconSpec{"!", FL_YELLOW, FL_BLACK};
    case kInformation:
      return IconSpec{"i", FL_BLUE, FL_WHITE};
    default:
      return std::nullopt;
  }
}

// What closing the box without a button answers; nullopt when it may not be closed.
std::optional<int> CloseAnswer(const std::vector<ButtonChoice>& buttons) {
  for (const ButtonChoice& button : buttons) {
    if (button.result == kCancel) return kCancel;
  }
  // With kYesNo there is neither a Cancel button nor a single button, so closing is refused and
  // the box stays open.
  if (buttons.size() == 1) return buttons.front().result;
  return std::nullopt;
}

struct TextSize {
  int width = kMaxTextWidth;
  int height = 0;
};

// width starts at kMaxTextWidth. fl_measure wraps the text at that width and writes back the size
// it needs, so a long prompt wraps instead of widening the box.
TextSize Measure(const std::string& text) {
  TextSize size;
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  fl_measure(text.c_str(), size.width, size.height, 0);
  return size;
}

class MessageBoxWindow : public Fl_Double_Window {
 public:
  explicit MessageBoxWindow(const MessageBoxRequest& request)
      : Fl_Double_Window(1, 1), buttons_(ButtonsOf(request.style)) {
    copy_label(request.title.c_str());
    const std::optional<IconSpec> icon = IconOf(request.style);
    const TextSize text = Measure(request.prompt);
    const int text_left = kPadding + (icon ? kIconSize + kPadding : 0);
    const int body_height = std::max(text.height, icon ? kIconSize : 0);
    // For example, with an icon and two buttons, text_left is 12 + 32 + 12 = 56 and row_width is 2
    // * 98 - 8 = 188. A prompt 300 wide then gives a width of max(356, 188) + 12 = 368.
    const int row_width =
        static_cast<int>(buttons_.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max(text_left + text.width, row_width) + kPadding;
    const int height = kPadding + body_height + kPadding + kButtonHeight + kPadding;
    size(width, height);
    if (icon) AddIcon(*icon);
    auto* prompt = new Fl_Box(text_left, kPadding, text.width, body_height);
    prompt->copy_label(request.prompt.c_str());
    prompt->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    // Centres the button row and puts it one padding above the bottom edge.
    AddButtons((width - row_width) / 2, height - kPadding - kButtonHeight);
    end();
    callback([](Fl_Widget* window, void*) {
      auto& self = *static_cast<MessageBoxWindow*>(window);
      // When CloseAnswer gives nothing, the callback does nothing and the window stays shown.
      if (const auto answer = CloseAnswer(self.buttons_)) self.Answer(*answer);
    });
  }

  int Run() {
    // The window is made modal before show, so other windows get no events while it runs.
    set_modal();
    CentreOverOwner(*this);
    show();
    while (shown()) Fl::wait(kModalWaitSeconds);
    // answer_ starts as kCancel, which is returned if the window hides without any call to Answer.
    return answer_;
  }

 private:
  void AddIcon(const IconSpec& icon) {
    auto* symbol = new Fl_Box(FL_OVAL_BOX, kPadding, kPadding, kIconSize, kIconSize, icon.symbol);
    symbol->color(icon.color);
    symbol->labelcolor(icon.symbol_color);
    symbol->labelfont(FL_HELVETICA_BOLD);
    symbol->labelsize(20);
  }

  void AddButtons(int left, int top) {
    for (const ButtonChoice& choice : buttons_) {
      auto* button = new Fl_Button(left, top, kButtonWidth, kButtonHeight, choice.caption);
      // The result travels in the callback's user pointer as an integer, so no storage is needed
      // for each button.
      button->callback(
          [](Fl_Widget* pressed, void* result) {
            static_cast<MessageBoxWindow*>(pressed->window())
                ->Answer(static_cast<int>(reinterpret_cast<intptr_t>(result)));
          },
          reinterpret_cast<void*>(static_cast<intptr_t>(choice.result)));
      // Enter presses the first button of each set.
      if (&choice == &buttons_.front()) button->shortcut(FL_Enter);
      left += kButtonWidth + kButtonGap;
    }
  }

  void Answer(int result) {
    answer_ = result;
    hide();
  }

  std::vector<ButtonChoice> buttons_;
  int answer_ = kCancel;
};

}  // namespace

int RunMessageBox(const MessageBoxRequest& request) {
  MessageBoxWindow window(request);
  return window.Run();
}

}  // namespace qorv::platform::ui::desktop
