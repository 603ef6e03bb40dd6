/*
 * Copies a control's state onto its FLTK widget and takes the user's edits back. ShowControlState
 * compares the control's state with the last state the widget agreed with and, for each part that
 * differs, calls a Show helper. Each helper touches the widget only when the widget shows
 * something else, and reports whether it changed anything. TakeUserChange goes the other way: it
 * writes a text box's text or a button's value into the agreed state, so the next ShowControlState
 * does not push the old value back over the user's edit.
 */
#include "platform/ui/desktop/widget_state.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <cstring>

#include "platform/ui/desktop/caption_fit.h"

namespace qorv::platform::ui::desktop {
namespace {

// A null widget string compares as empty, so an empty wanted text matches a widget that shows
// none.
bool SameText(const char* shown, const std::string& wanted) {
  return std::strcmp(shown == nullptr ? "" : shown, wanted.c_str()) == 0;
}

// Text boxes show the text as their input value; every other kind shows it as a label, which
// copy_label makes the widget own.
bool ShowText(const Control& control, Fl_Widget& widget) {
  if (control.kind() == ControlKind::kTextBox) {
    auto& input = static_cast<Fl_Input&>(widget);
    if (SameText(input.value(), control.text())) return false;
    input.value(control.text().c_str());
    return true;
  }
  if (SameText(widget.label(), control.text())) return false;
  widget.copy_label(control.text().c_str());
  FitCaption(widget);
  return true;
}

bool ShowValue(const Control& control, Fl_Widget& widget) {
  // Only check boxes and option buttons show a value; other kinds report no change.
  if (control.kind() != ControlKind::kCheckBox && control.kind() != ControlKind::kOptionButton) {
    return false;
  }
  auto& button = static_cast<Fl_Button&>(widget);
  // Any value other than kChecked shows as unchecked.
  const char wanted = control.value() == kChecked ? 1 : 0;
  if (button.value() == wanted) return false;
  button.value(wanted);
  return true;
}

bool ShowEnabled(const Control& control, Fl_Widget& widget) {
  // active() is the widget's own flag, whatever its parents' state.
  if ((widget.active() != 0) == control.enabled()) return false;
  if (control.enabled()) {
    widget.activate();
  } else {
    widget.deactivate();
  }
  return true;
}

bool ShowVisible(const Control& control, Fl_Widget& widget) {
  if ((widget.visible() != 0) == control.visible()) return false;
  if (control.visible()) {
    widget.show();
  } else {
    widget.hide();
  }
  return true;
}

bool ShowColor(const Control& control, Fl_Widget& widget) {
  const Fl_Color wanted = ToFlColor(control.fore_color());
  // Text boxes take the colour as text colour, every other kind as label colour.
  if (control.kind() == ControlKind::kTextBox) {
    auto& input = static_cast<Fl_Input&>(widget);
    if (input.textcolor() == wanted) return false;
    input.textcolor(wanted);
    return true;
  }
  if (widget.labelcolor() == wanted) return false;
  widget.labelcolor(wanted);
  return true;
}

bool ShowToolTip(const Control& control, Fl_Widget& widget) {
  if (SameText(widget.tooltip(), control.tool_tip())) return false;
  // An empty tool tip clears the widget's tip rather than setting an empty string.
  widget.copy_tooltip(control.tool_tip().empty() ? nullptr : control.tool_tip().c_str());
  return true;
}

}  // namespace

Fl_Color ToFlColor(int color) {
  // The low byte is red, then green, then blue; 65280 gives red 0, green 255, blue 0.
  return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                      static_cast<uchar>((color >> 16) & 0xFF));
}

bool ShowControlState(const Control& control, std::optional<ControlState>& shown,
                      Fl_Widget& widget) {
  const ControlState& wanted = control.state();
  // A part counts as changed when no state was shown yet or that member differs; the member
  // pointer lets one lambda serve every part.
  const auto changed = [&](auto ControlState::*part) {
    return !shown || (*shown).*part != wanted.*part;
  };
  // Every changed part is shown, whatever the earlier ones found.
  const bool text = changed(&ControlState::text) && ShowText(control, widget);
  const bool value = changed(&ControlState::value) && ShowValue(control, widget);
  const bool enabled = changed(&ControlState::enabled) && ShowEnabled(control, widget);
  const bool visible = changed(&ControlState::visible) && ShowVisible(control, widget);
  const bool color = changed(&ControlState::fore_color) && ShowColor(control, widget);
  const bool tip = changed(&ControlState::tool_tip) && ShowToolTip(control, widget);
  // Stored even when no widget call was needed, so the next call compares with this state.
  shown = wanted;
  return text || value || enabled || visible || color || tip;
}

void TakeUserChange(const Control& control, const Fl_Widget& widget, ControlState& shown) {
  if (control.kind() == ControlKind::kTextBox) {
    const char* typed = static_cast<const Fl_Input&>(widget).value();
    shown.text = typed == nullptr ? "" : typed;
  } else if (control.kind() == ControlKind::kCheckBox ||
             control.kind() == ControlKind::kOptionButton) {
    // A nonzero button value becomes kChecked, zero kUnchecked; other kinds keep what was shown.
    shown.value = static_cast<const Fl_Button&>(widget).value() != 0 ? kChecked : kUnchecked;
  }
}

}  // namespace qorv::platform::ui::desktop
