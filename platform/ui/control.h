#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qorv::platform::ui {

class Form;

enum class ControlKind {
  kButton,
  kTextBox,
  kCheckBox,
  kOptionButton,
  kLabel,
  kFrame,
  kMenu,
  kMenuItem
};

// Position and size in twips (15 to a pixel at 96 dots per inch), in form coordinates.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Check box values; an option button's value is 1 when selected, 0 otherwise.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;

// Colours are RGB numbers: red + 256 * green + 65536 * blue.
constexpr int kColorBlack = 0x000000;
constexpr int kColorRed = 0x0000FF;
constexpr int kColorGreen = 0x00FF00;

constexpr int kNoTabIndex = -1;

// What the program can change in a control while it runs.
struct ControlState {
  std::string text;
  int value = 0;
  bool enabled = true;
  bool visible = true;
  int fore_color = kColorBlack;
  std::string tool_tip;
  bool operator==(const ControlState&) const = default;
};

// One control of a form with just the members the forms use. Setting a text box's text to
// a different text raises Change; setting a check box's value, or selecting an option
// button, raises Click when the value changes, as the windowing toolkit does.
// The design-time state given at construction comes back when the form unloads.
class Control {
 public:
  // A menu, which has no place in the tab order, takes kNoTabIndex.
  Control(Form& owner, std::string name, ControlKind kind, std::string text, Rect rect,
          int tab_index, Control* container = nullptr);

  Form& owner() const { return owner_; }
  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }
  Control* container() const { return container_; }
  const Rect& rect() const { return rect_; }
  int tab_index() const { return tab_index_; }
  const ControlState& state() const { return state_; }

  // Caption or text.
  const std::string& text() const { return state_.text; }
  void set_text(std::string text);
  // Changes whenever text() changes, Reset included: what is worked out from the text can
  // be kept beside the revision it came from and worked out again only when that differs.
  uint64_t text_revision() const { return text_revision_; }
  int value() const { return state_.value; }
  void set_value(int value);
  bool enabled() const { return state_.enabled; }
  void set_enabled(bool enabled) { state_.enabled = enabled; }
  bool visible() const { return state_.visible; }
  void set_visible(bool visible) { state_.visible = visible; }
  int fore_color() const { return state_.fore_color; }
  void set_fore_color(int color) { state_.fore_color = color; }
  const std::string& tool_tip() const { return state_.tool_tip; }
  void set_tool_tip(std::string tip) { state_.tool_tip = std::move(tip); }

  // What a user's click does: a check box toggles, an option button is selected (its
  // siblings in the same container are cleared), then Click runs. Throws
  // Error(kInvalidArgument) on a disabled or invisible control, which a user cannot click.
  void UserClick();

  // Event handlers, set by the form.
  std::function<void()> on_click;
  std::function<void()> on_change;

  // Back to the design-time state, without raising events.
  void Reset() {
    state_ = initial_;
    ++text_revision_;
  }
  // For forms whose design sets more than the constructor takes (a tool tip, a value): the
  // current state becomes the design-time state.
  void SaveAsDesignState() { initial_ = state_; }

 private:
  // Selects an option button and clears the others in its container; true when it was
  // not selected before.
  bool Select();
  void RaiseClick();

  Form& owner_;
  std::string name_;
  ControlKind kind_;
  Rect rect_;
  int tab_index_;
  Control* container_;
  ControlState state_;
  ControlState initial_;
  uint64_t text_revision_ = 0;
};

}  // namespace qorv::platform::ui
