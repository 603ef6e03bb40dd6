/*
 * Gives the desktop tests one shared Xvfb server, a fixture template that installs a DesktopUi for
 * each test, and checks that compare a shown form's widgets with its controls. SetUp skips the
 * test when Xvfb is not installed, fails it when the server is down for any other reason, and
 * otherwise opens the display and builds the DesktopUi, which TearDown destroys. Shown,
 * WidgetNamed and the free helpers lead from a Form to its FormWindow and from a Control to its
 * widget, so assertions can hold widget geometry, text and state against the form's model.
 */
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/title_bar.h"
#include "platform/ui/desktop/twips.h"
#include "platform/ui/desktop/widget_state.h"
#include "tests/platform/ui/desktop/caption_check.h"
#include "tests/platform/ui/desktop/desktop_driver.h"
#include "tests/platform/ui/desktop/xvfb_server.h"

namespace qorv::platform::ui::desktop {

using testing::DesktopDriver;

// One X server for the whole test program: the toolkit keeps its connection to the end.
inline testing::XvfbServer& Server() {
  // A function-local static, so it starts on the first call and is shared by every test until the
  // program exits.
  static testing::XvfbServer server;
  return server;
}

// A test on a desktop of its own: `Base` is the test's own fixture, the desktop backend
// replaces its Ui backend for the test's life.
template <typename Base>
class DesktopTest : public Base {
 protected:
  void SetUp() override {
    if (!Server().running()) {
      // Only this exact reason text turns into a skip; GTEST_SKIP returns from SetUp, so the FAIL
      // below is reached only for other reasons.
      if (Server().why() == "Xvfb is not installed") GTEST_SKIP() << Server().why();
      FAIL() << Server().why();
    }
    // The display is opened before the DesktopUi is built; the optional lets each test construct a
    // fresh backend in place and lets TearDown end it.
    DesktopDriver::OpenDisplay();
    desktop_.emplace();
  }
  void TearDown() override { desktop_.reset(); }

  DesktopUi& desktop() { return *desktop_; }

  // Show, Refresh and then Settle, so the X server's events for the new window are served before
  // it is looked up; EXPECT_NE records a failure naming the form without stopping the test.
  FormWindow& Shown(Form& form) {
    form.Show();
    desktop().Refresh();
    DesktopDriver::Settle();
    FormWindow* window = desktop().WindowOf(form);
    EXPECT_NE(window, nullptr) << form.name();
    return *window;
  }

  // Goes by name from the form's control to the widget the window made for it, and reports the
  // name if either step finds nothing.
  Fl_Widget& WidgetNamed(FormWindow& window, std::string_view name) {
    Control* control = window.form().FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    Fl_Widget* widget = window.WidgetOf(*control);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }

  // Writes name.ppm into the folder that QORV_SCREENSHOT_DIR names and creates that folder if it
  // is missing; more than two distinct colours is the test's threshold for a window that drew
  // something.
  static std::filesystem::path Screenshot(Fl_Window& window, const std::string& name) {
    const std::filesystem::path folder = QORV_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".ppm");
    EXPECT_TRUE(DesktopDriver::Screenshot(window, file)) << name;
    EXPECT_GT(DesktopDriver::DistinctColours(window), 2) << name << " looks blank";
    return file;
  }

  std::optional<DesktopUi> desktop_;
};

// Depth-first and pre-order: each child is visited before the children of that child, if it is a
// group, are walked.
template <typename Visit>
void EachChild(Fl_Group& group, const Visit& visit) {
  for (int i = 0; i < group.children(); ++i) {
    visit(*group.child(i));
    if (Fl_Group* inner = group.child(i)->as_group()) EachChild(*inner, visit);
  }
}

// A text box shows its text as the input's value; any other widget shows it as its label, and a
// null label counts as empty.
inline std::string ShownText(const Control& control, Fl_Widget& widget) {
  if (control.kind() == ControlKind::kTextBox) return static_cast<Fl_Input&>(widget).value();
  return widget.label() ? widget.label() : "";
}

// Window size, caption, every control's widget at its twips place with its caption or
// text, enabled state, tool tip and colour, the keyboard order, and the title bar's buttons.
inline void ExpectDrawnAtLayout(FormWindow& window) {
  const Form& form = window.form();
  // With a menu bar, every widget sits kMenuBarHeight lower and the window is that much taller
  // than the form's client area.
  const int top = window.menu_bar() ? FormWindow::kMenuBarHeight : 0;
  EXPECT_EQ(window.w(), Pixels(form.client_width()));
  EXPECT_EQ(window.h(), Pixels(form.client_height()) + top);
  EXPECT_STREQ(window.label(), form.caption().c_str());
  std::vector<std::pair<int, int>> tab_and_place;
  for (const auto& control : form.controls()) {
    SCOPED_TRACE(control->name());
    Fl_Widget* widget = window.WidgetOf(*control);
    // Controls that have kNoTabIndex must have no widget at all, so they are skipped before any
    // geometry is checked.
    if (control->tab_index() == kNoTabIndex) {
      EXPECT_EQ(widget, nullptr);
      continue;
    }
    ASSERT_NE(widget, nullptr);
    const Rect& rect = control->rect();
    EXPECT_EQ(widget->x(), Pixels(rect.left));
    EXPECT_EQ(widget->y(), top + Pixels(rect.top));
    EXPECT_EQ(widget->w(), Pixels(rect.width));
    EXPECT_EQ(widget->h(), Pixels(rect.height));
    EXPECT_EQ(ShownText(*control, *widget), control->text());
    EXPECT_EQ(widget->active() != 0, control->enabled());
    EXPECT_EQ(widget->tooltip() ? widget->tooltip() : "", control->tool_tip());
    if (control->kind() != ControlKind::kTextBox) {
      EXPECT_EQ(widget->labelcolor(), ToFlColor(control->fore_color()));
    }
    // Pairs each tab index with the widget's position among the window's children; for example,
    // tab 0 at child 2 and tab 1 at child 1 would leave the positions unsorted after the sort by
    // tab index, and the check fails.
    tab_and_place.emplace_back(control->tab_index(), window.find(widget));
  }
  std::ranges::sort(tab_and_place);
  EXPECT_TRUE(std::ranges::is_sorted(tab_and_place, {}, &std::pair<int, int>::second))
      << "the keyboard follows the tab order";
  const long functions = RequestedWindowFunctions(window);
  // Only forms without min/max buttons are checked: the requested functions must be readable (not
  // -1), must leave out minimize and maximize, and must keep close.
  if (!form.min_max_buttons()) {
    ASSERT_NE(functions, -1);
    EXPECT_EQ(functions & (kFunctionMinimize | kFunctionMaximize), 0);
    EXPECT_NE(functions & kFunctionClose, 0);
  }
}

}  // namespace qorv::platform::ui::desktop
