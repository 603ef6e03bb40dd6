/*
 * Checks the form as Create builds it, before any load: its window properties and, for each
 * control, the kind, text, position, size and tab index. The table's order is the tab order, and
 * its length must equal the number of controls, so an added or removed control fails the test. The
 * form's socket starts closed.
 */
#include "mediaremote/vidmoor_form.h"

#include <gtest/gtest.h>

#include <string>

namespace qorv::vidmoor {
namespace {

using platform::ui::ControlKind;

TEST(VidmoorFormTest, LayoutTextsAndTabOrder) {
  const auto window = VidmoorForm::Create();
  EXPECT_EQ(window->name(), "VidmoorForm");
  EXPECT_EQ(window->caption(), "VidmoorPlugin");
  EXPECT_EQ(window->client_width(), 3375);
  EXPECT_EQ(window->client_height(), 2535);
  EXPECT_FALSE(window->min_max_buttons());

  struct Expected {
    std::string name;
    ControlKind kind;
    std::string text;
    platform::ui::Rect rect;
  };
  const Expected expected[] = {
      {"LabelCommand", ControlKind::kLabel, "DMX Startadresse:", {120, 150, 1455, 255}},
      {"TextCommand", ControlKind::kTextBox, "", {2400, 120, 855, 285}},
      {"LabelServer", ControlKind::kLabel, "Adresse des Vidmoor-Servers:", {120, 480, 3135, 255}},
      {"TextServer", ControlKind::kTextBox, "", {120, 720, 3135, 285}},
      {"CommandConnect", ControlKind::kButton, "Verbinden", {120, 1080, 1455, 375}},
      {"CommandDisconnect", ControlKind::kButton, "Trennen", {1800, 1080, 1455, 375}},
      {"LabelDebug", ControlKind::kLabel, "", {120, 2160, 3135, 255}},
      {"CheckActiv", ControlKind::kCheckBox, "Plugin aktiv", {120, 1560, 3015, 255}},
      {"Label1", ControlKind::kLabel, "Status:", {120, 1920, 855, 255}},
  };
  // ASSERT stops the test here, so the loop never indexes past a control count that differs from
  // the table.
  ASSERT_EQ(window->controls().size(), std::size(expected));
  for (size_t tab = 0; tab < std::size(expected); ++tab) {
    const Expected& e = expected[tab];
    SCOPED_TRACE(e.name);
    // ASSERT ends the whole test on a missing name, so the dereferences below never see null.
    const platform::ui::Control* control = window->FindControl(e.name);
    ASSERT_NE(control, nullptr);
    // A row's position in the table is the tab index its control must have.
    EXPECT_EQ(control->tab_index(), static_cast<int>(tab));
    EXPECT_EQ(control->kind(), e.kind);
    EXPECT_EQ(control->text(), e.text);
    // Every control, the check box included, starts unchecked.
    EXPECT_EQ(control->value(), platform::ui::kUnchecked);
    EXPECT_EQ(control->rect().left, e.rect.left);
    EXPECT_EQ(control->rect().top, e.rect.top);
    EXPECT_EQ(control->rect().width, e.rect.width);
    EXPECT_EQ(control->rect().height, e.rect.height);
  }
  EXPECT_EQ(window->wskMain.state(), platform::winsock::SocketState::kClosed);
}

}  // namespace
}  // namespace qorv::vidmoor
