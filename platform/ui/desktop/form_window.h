#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Widget.H>

#include <optional>
#include <vector>

#include "platform/ui/form.h"

namespace qorv::platform::ui::desktop {

class DesktopUi;

// A form drawn as a real window at its layout: each control one widget at its twips
// position, added in tab order so that the keyboard moves through them as the form says,
// and a menu bar above the client area when the form has menus. What the user does goes
// back to the controls through the desktop's user events; Refresh shows what the form
// code changed.
class FormWindow : public Fl_Double_Window {
 public:
  static constexpr int kMenuBarHeight = 22;

  FormWindow(Form& form, DesktopUi& desktop);

  Form& form() const { return form_; }
  // The widget that shows the control, or nullptr (menus live in the menu bar).
  Fl_Widget* WidgetOf(const Control& control) const;
  Fl_Menu_Bar* menu_bar() const { return menu_bar_; }

  // Brings every widget and menu item in line with its control.
  void Refresh();

 private:
  struct ControlWidget {
    Control* control;
    Fl_Widget* widget;
    std::optional<ControlState> shown;  // what the widget last agreed with
  };
  struct ControlMenuItem {
    Control* control;
    int index;
  };

  static bool HasMenus(const Form& form);
  void AddWidgets();
  void AddMenuBar();
  Fl_Widget* MakeWidget(Control& control);
  void NoteUserChange(const Control& control);
  void Click(Control& control);
  void TextTyped(Control& control, const char* text);
  void RefreshMenuItem(const ControlMenuItem& item);

  Form& form_;
  DesktopUi& desktop_;
  int client_top_;
  Fl_Menu_Bar* menu_bar_ = nullptr;
  std::vector<ControlWidget> widgets_;
  std::vector<ControlMenuItem> menu_items_;
};

}  // namespace qorv::platform::ui::desktop
