/*
 * Holds one form control's runtime state beside its design-time copy and raises Click or Change as
 * a user's action would. Option buttons find their group by scanning the owner form's controls for
 * others with the same container.
 */
#include "platform/ui/control.h"

#include "platform/error.h"
#include "platform/ui/form.h"

namespace qorv::platform::ui {

Control::Control(Form& owner, std::string name, ControlKind kind, std::string text, Rect rect,
                 int tab_index, Control* container)
    : owner_(owner),
      name_(std::move(name)),
      kind_(kind),
      rect_(rect),
      tab_index_(tab_index),
      container_(container) {
  state_.text = std::move(text);
  initial_ = state_;
}

void Control::set_text(std::string text) {
  if (text == state_.text) return;
  state_.text = std::move(text);
  ++text_revision_;
  if (on_change) on_change();
}

void Control::set_value(int value) {
  // Any value other than kUnchecked selects an option button, and Click runs only if it was not
  // selected before. A value of kUnchecked falls through and clears this button alone, leaving its
  // siblings as they were.
  if (kind_ == ControlKind::kOptionButton && value != kUnchecked) {
    if (Select()) RaiseClick();
    return;
  }
  if (value == state_.value) return;
  state_.value = value;
  if (kind_ == ControlKind::kCheckBox) RaiseClick();
}

void Control::UserClick() {
  if (!state_.enabled || !state_.visible) {
    throw Error(kInvalidArgument, "control '" + name_ + "' cannot be clicked now");
  }
  if (kind_ == ControlKind::kCheckBox) {
    state_.value = state_.value == kChecked ? kUnchecked : kChecked;
  } else if (kind_ == ControlKind::kOptionButton) {
    Select();
  }
  RaiseClick();
}

bool Control::Select() {
  const bool was_selected = state_.value == kChecked;
  // Siblings are matched on the container pointer, so all option buttons with a null container
  // form one group across the form.
  for (const auto& sibling : owner_.controls()) {
    if (sibling.get() != this && sibling->kind_ == ControlKind::kOptionButton &&
        sibling->container_ == container_) {
      sibling->state_.value = kUnchecked;
    }
  }
  state_.value = kChecked;
  return !was_selected;
}

void Control::RaiseClick() {
  if (on_click) on_click();
}

}  // namespace qorv::platform::ui
