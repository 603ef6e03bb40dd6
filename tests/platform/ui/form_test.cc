/*
 * Tests the lifecycle of Form. Loading runs OnLoad once per load, and Show or Hide loads an
 * unloaded form. Forms() lists loaded forms in load order, and FindLoadedForm looks names up
 * ignoring case. Unload or destruction removes a form and returns its controls to their
 * design-time state. CountingForm counts OnLoad calls and builds two controls. FormTest unloads
 * both fixtures at teardown, so the shared collection is empty when the next test starts.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <memory>

namespace qorv::platform::ui {
namespace {

class CountingForm : public Form {
 public:
  explicit CountingForm(std::string name) : Form(std::move(name), "Zähler", 2000, 1000) {
    AddControl("txtName", ControlKind::kTextBox, "leer", {120, 120, 1000, 300}, 0);
    // The tool tip is set after AddControl and then saved with SaveAsDesignState, so Unload
    // restores "Schaltet ein".
    Control& on = AddControl("chkOn", ControlKind::kCheckBox, "An", {120, 480, 1000, 300}, 1);
    on.set_tool_tip("Schaltet ein");
    on.SaveAsDesignState();
  }
  int loads = 0;

 protected:
  void OnLoad() override { ++loads; }
};

class FormTest : public ::testing::Test {
 protected:
  void TearDown() override {
    first.Unload();
    second.Unload();
  }
  CountingForm first{"frmFirst"};
  CountingForm second{"frmSecond"};
};

TEST_F(FormTest, LoadRunsTheLoadHandlerOncePerLoad) {
  first.Load();
  first.Load();
  // A second Load and a Show of an already loaded form do not run OnLoad again.
  first.Show();
  EXPECT_EQ(first.loads, 1);
  first.Unload();
  EXPECT_FALSE(first.loaded());
  // Hide on an unloaded form loads it again, which counts a second load, but leaves it invisible.
  first.Hide();
  EXPECT_EQ(first.loads, 2);
  EXPECT_TRUE(first.loaded());
  EXPECT_FALSE(first.visible()) << "hiding an unloaded form loads it hidden";
}

TEST_F(FormTest, CollectionHoldsLoadedFormsInLoadOrderFoundIgnoringCase) {
  second.Load();
  first.Show();
  ASSERT_EQ(Forms().size(), 2u);
  // Load order, not declaration or show order: second was loaded first.
  EXPECT_EQ(Forms()[0], &second);
  EXPECT_EQ(Forms()[1], &first);
  EXPECT_EQ(FindLoadedForm("FRMFIRST"), &first);

  second.Unload();
  EXPECT_EQ(FindLoadedForm("frmSecond"), nullptr);
  EXPECT_EQ(Forms().size(), 1u);
}

TEST_F(FormTest, DestroyingALoadedFormRemovesIt) {
  auto third = std::make_unique<CountingForm>("frmThird");
  third->Load();
  ASSERT_EQ(FindLoadedForm("frmthird"), third.get());
  // Destroying a loaded form without calling Unload still drops it from the collection.
  third.reset();
  EXPECT_EQ(FindLoadedForm("frmthird"), nullptr);
  EXPECT_TRUE(Forms().empty());
}

TEST_F(FormTest, UnloadReturnsControlsAndStateToDesignTime) {
  first.Show();
  first.set_window_state(kMaximized);
  // FindControl ignores case as well, and returns null for an unknown name.
  Control& name = *first.FindControl("TXTNAME");
  Control& on = *first.FindControl("chkon");
  name.set_text("Bühne");
  name.set_fore_color(kColorRed);
  on.set_value(kChecked);
  on.set_enabled(false);
  on.set_tool_tip("");

  first.Unload();
  EXPECT_EQ(name.text(), "leer");
  EXPECT_EQ(name.fore_color(), kColorBlack);
  EXPECT_EQ(on.value(), kUnchecked);
  EXPECT_TRUE(on.enabled());
  EXPECT_EQ(on.tool_tip(), "Schaltet ein");
  EXPECT_FALSE(first.visible());
  EXPECT_EQ(first.window_state(), kNormal);
  EXPECT_EQ(first.FindControl("txtMissing"), nullptr);
}

}  // namespace
}  // namespace qorv::platform::ui
