/*
 * Builds a form's window with one toolkit widget per control, created in tab order and placed from
 * twips, plus a menu bar when any control is a menu. User actions go back into the form. Clicks
 * and typing first let the widget's current state be taken through NoteUserChange, then run the
 * form code through DesktopUi. Refresh afterwards pushes each control's state to its widget and
 * menu item. widgets_ and menu_items_ hold raw control pointers taken from the form.
 */
#include "platform/ui/desktop/form_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <string>

#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/frame_box.h"
#include "platform/ui/desktop/label_box.h"
#include "platform/ui/desktop/menu_text.h"
#include "platform/ui/desktop/title_bar.h"
#include "platform/ui/desktop/twips.h"
#include "platform/ui/desktop/widget_state.h"

namespace qorv::platform::ui::desktop {
namespace {

// Controls with kNoTabIndex get no widget. stable_sort keeps form order among equal tab indices,
// so the widgets become children, and take keyboard focus, in that order.
std::vector<Control*> InTabOrder(const Form& form) {
  std::vector<Control*> controls;
  for (const auto& control : form.controls()) {
    if (control->tab_index() != kNoTabIndex) controls.push_back(control.get());
  }
  std::ranges::stable_sort(controls, {}, &Control::tab_index);
  return controls;
}

// Gives the widget a filled flat box, so it paints its whole rectangle.
template <typename Widget>
Widget* Flat(Widget* widget) {
  widget->box(FL_FLAT_BOX);
  return widget;
}

}  // namespace

// With menus, the window is kMenuBarHeight taller than the client area. client_top_ records that
// offset, so MakeWidget shifts every control down by it.
FormWindow::FormWindow(Form& form, DesktopUi& desktop)
    : Fl_Double_Window(Pixels(form.client_width()),
                       Pixels(form.client_height()) + (HasMenus(form) ? kMenuBarHeight : 0)),
      form_(form),
      desktop_(desktop),
      client_top_(HasMenus(form) ? kMenuBarHeight : 0) {
  copy_label(form.caption().c_str());
  if (client_top_ > 0) AddMenuBar();
  AddWidgets();
  end();
  // Closing the window (other than for Escape) unloads the form as a user event instead of hiding
  // the window directly.
  callback([](Fl_Widget* window, void*) {
    if (ClosingForEscape()) return;  // no form of ours has a cancel button
    auto& self = *static_cast<FormWindow*>(window);
    self.desktop_.RunUserEvent([&self] { self.form_.Unload(); });
  });
  // Gives each new widget its control's state straight away.
  Refresh();
}

bool FormWindow::HasMenus(const Form& form) {
  return std::ranges::any_of(
      form.controls(), [](const auto& control) { return control->kind() == ControlKind::kMenu; });
}

Fl_Widget* FormWindow::WidgetOf(const Control& control) const {
  const auto found = std::ranges::find(widgets_, &control, &ControlWidget::control);
  return found == widgets_.end() ? nullptr : found->widget;
}

void FormWindow::Refresh() {
  for (ControlWidget& entry : widgets_) {
    // Redraws only the widgets for which ShowControlState reports a change.
    if (ShowControlState(*entry.control, entry.shown, *entry.widget)) entry.widget->redraw();
  }
  for (const ControlMenuItem& item : menu_items_) RefreshMenuItem(item);
}

void FormWindow::AddWidgets() {
  for (Control* control : InTabOrder(form_)) {
    widgets_.push_back({control, MakeWidget(*control), std::nullopt});
  }
}

Fl_Widget* FormWindow::MakeWidget(Control& control) {
  const Rect& rect = control.rect();
  const int x = Pixels(rect.left);
  // Only the vertical position moves down by the menu bar; x is taken straight from the layout.
  const int y = client_top_ + Pixels(rect.top);
  const int w = Pixels(rect.width);
  const int h = Pixels(rect.height);
  Fl_Widget* widget = nullptr;
  switch (control.kind()) {
    case ControlKind::kButton:
      widget = new Fl_Button(x, y, w, h);
      break;
    case ControlKind::kCheckBox:
      widget = Flat(new Fl_Check_Button(x, y, w, h));
      break;
    case ControlKind::kOptionButton:
      widget = Flat(new Fl_Round_Button(x, y, w, h));
      break;
    case ControlKind::kTextBox: {
      auto* input = new Fl_Input(x, y, w, h);
      // FL_WHEN_CHANGED runs the callback on each keystroke, so the control's text follows the
      // field as the user types.
      input->when(FL_WHEN_CHANGED);
      input->callback(
          [](Fl_Widget* typed, void* target) {
            // Every widget is a direct child of this window, so window() is this FormWindow.
            auto* self = static_cast<FormWindow*>(typed->window());
            self->TextTyped(*static_cast<Control*>(target), static_cast<Fl_Input*>(typed)->value());
          },
          &control);
      // Returns before the shared click callback below is attached, so text boxes never report
      // clicks.
      return input;
    }
    case ControlKind::kLabel:
      // Labels and frames get no callback and never report user actions.
      return new LabelBox(x, y, w, h);
    case ControlKind::kFrame:
      return new FrameBox(x, y, w, h);
    case ControlKind::kMenu:
    case ControlKind::kMenuItem:
      return nullptr;  // not in the tab order, never reached
  }
  widget->callback(
      [](Fl_Widget* clicked, void* target) {
        static_cast<FormWindow*>(clicked->window())->Click(*static_cast<Control*>(target));
      },
      &control);
  return widget;
}

void FormWindow::AddMenuBar() {
  menu_bar_ = new Fl_Menu_Bar(0, 0, w(), kMenuBarHeight);
  menu_bar_->box(FL_FLAT_BOX);
  for (const auto& control : form_.controls()) {
    // Only menu items held in a container menu make entries. The path is "Menu/Item", escaped so
    // that slashes and ampersands in the captions stay literal.
    const Control* menu = control->container();
    if (control->kind() != ControlKind::kMenuItem || menu == nullptr) continue;
    const std::string path = MenuPathPart(menu->text()) + "/" + MenuPathPart(control->text());
    const int index = menu_bar_->add(
        path.c_str(), 0,
        [](Fl_Widget* bar, void* target) {
          static_cast<FormWindow*>(bar->window())->Click(*static_cast<Control*>(target));
        },
        control.get());
    // add() returns the item's index in the bar's menu array; RefreshMenuItem uses it to reach the
    // item again.
    menu_items_.push_back({control.get(), index});
  }
}

void FormWindow::RefreshMenuItem(const ControlMenuItem& item) {
  // menu() hands out a const array, but the item's flags are changed in place here.
  auto* entry = const_cast<Fl_Menu_Item*>(&menu_bar_->menu()[item.index]);
  // Returns early when the item's active and visible flags already match the control, so an
  // unchanged menu is not redrawn.
  if ((entry->active() != 0) == item.control->enabled() &&
      (entry->visible() != 0) == item.control->visible()) {
    return;
  }
  if (item.control->enabled()) {
    entry->activate();
  } else {
    entry->deactivate();
  }
  if (item.control->visible()) {
    entry->show();
  } else {
    entry->hide();
  }
  menu_bar_->redraw();
}

// The widget shows what the user did before the form code runs; Refresh afterwards shows
// only what that code changed.
void FormWindow::NoteUserChange(const Control& control) {
  const auto found = std::ranges::find(widgets_, &control, &ControlWidget::control);
  // Widgets whose shown state is still empty are skipped, and nothing is taken from them.
  if (found != widgets_.end() && found->shown) {
    TakeUserChange(control, *found->widget, *found->shown);
  }
}

void FormWindow::Click(Control& control) {
  NoteUserChange(control);
  desktop_.RunClick(control);
}

void FormWindow::TextTyped(Control& control, const char* text) {
  NoteUserChange(control);
  // The typed text is copied into the event, so it holds its own string instead of the widget's
  // buffer pointer.
  desktop_.RunUserEvent([&control, typed = std::string(text)] { control.set_text(typed); });
}

}  // namespace qorv::platform::ui::desktop
