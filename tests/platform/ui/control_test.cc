/*
 * Checks option-group selection, value and text change events, and user clicks on the controls of
 * a small form. TestForm adds two frames, with three option buttons in the left one and one in the
 * right, plus a check box, a text box and a button. It hooks the click and change handlers of each
 * control other than the frames so that they append "name.Click" or "name.Change" to events. The
 * tests drive the controls through set_value, set_text, Reset and UserClick and compare events
 * with the sequence they expect.
 */
#include "platform/ui/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/ui/form.h"

namespace qorv::platform::ui {
namespace {

// Two option groups (one per frame), a check box, a text box and a button, each counting
// the events it raises.
class TestForm : public Form {
 public:
  TestForm() : Form("frmTest", "Test", 3000, 2000) {
    // The frame passed as the last argument to AddControl decides which group an option button
    // belongs to.
    Control& left = AddControl("fraLeft", ControlKind::kFrame, "Links", {}, 0);
    Control& right = AddControl("fraRight", ControlKind::kFrame, "Rechts", {}, 1);
    for (const char* name : {"optA", "optB", "optC"}) {
      Watch(AddControl(name, ControlKind::kOptionButton, name, {}, 2, &left));
    }
    Watch(AddControl("optD", ControlKind::kOptionButton, "optD", {}, 3, &right));
    Watch(AddControl("chkBox", ControlKind::kCheckBox, "Box", {}, 4));
    Watch(AddControl("txtText", ControlKind::kTextBox, "start", {}, 5));
    Watch(AddControl("cmdGo", ControlKind::kButton, "Los", {}, 6));
  }

  // FindControl's result is dereferenced unchecked, so name must be one of the controls added in
  // the constructor.
  Control& control(const char* name) { return *FindControl(name); }
  std::vector<std::string> events;

 private:
  void Watch(Control& control) {
    // The handlers capture both the control and the form by reference, so both must stay in place
    // for the life of the form.
    control.on_click = [this, &control] { events.push_back(control.name() + ".Click"); };
    control.on_change = [this, &control] { events.push_back(control.name() + ".Change"); };
  }
};

TEST(ControlTest, SelectingAnOptionClearsOnlyItsOwnGroupAndClicksOnlyWhenNew) {
  TestForm form;
  form.control("optD").set_value(kChecked);
  form.control("optA").set_value(kChecked);
  // Drops the clicks raised during setup so that only the next selection's events are counted.
  form.events.clear();

  form.control("optB").set_value(kChecked);
  EXPECT_EQ(form.control("optA").value(), kUnchecked);
  EXPECT_EQ(form.control("optB").value(), kChecked);
  EXPECT_EQ(form.control("optC").value(), kUnchecked);
  EXPECT_EQ(form.control("optD").value(), kChecked) << "another frame is another group";
  // Unselecting optA raises no event of its own.
  EXPECT_EQ(form.events, std::vector<std::string>{"optB.Click"});

  form.control("optB").set_value(kChecked);
  EXPECT_EQ(form.events.size(), 1u) << "selecting the selected option raises nothing";
}

TEST(ControlTest, TextChangeIsRaisedOnlyForADifferentText) {
  TestForm form;
  Control& text = form.control("txtText");
  const uint64_t design_revision = text.text_revision();
  text.set_text("start");
  EXPECT_TRUE(form.events.empty());
  EXPECT_EQ(text.text_revision(), design_revision);
  // A difference in case alone counts as a different text.
  text.set_text("Start");
  const uint64_t changed_revision = text.text_revision();
  EXPECT_NE(changed_revision, design_revision);
  text.set_text("");
  EXPECT_EQ(form.events, (std::vector<std::string>{"txtText.Change", "txtText.Change"}));
  EXPECT_EQ(text.text(), "");
  EXPECT_NE(text.text_revision(), changed_revision);
  const uint64_t emptied_revision = text.text_revision();
  // Reset restores the text the control was given in AddControl.
  text.Reset();
  EXPECT_EQ(text.text(), "start");
  EXPECT_NE(text.text_revision(), emptied_revision) << "unloading puts the design text back";
}

TEST(ControlTest, CheckBoxValueClicksOnlyWhenItChanges) {
  TestForm form;
  Control& box = form.control("chkBox");
  // Setting the value the box already has raises nothing.
  box.set_value(kUnchecked);
  EXPECT_TRUE(form.events.empty());
  box.set_value(kChecked);
  box.set_value(kChecked);
  EXPECT_EQ(form.events, std::vector<std::string>{"chkBox.Click"});
}

TEST(ControlTest, UserClickTogglesSelectsOrJustClicks) {
  TestForm form;
  form.control("chkBox").UserClick();
  EXPECT_EQ(form.control("chkBox").value(), kChecked);
  form.control("chkBox").UserClick();
  EXPECT_EQ(form.control("chkBox").value(), kUnchecked);

  form.control("optA").set_value(kChecked);
  // Clears the check box's clicks and optA's click so that only what follows is compared.
  form.events.clear();
  form.control("optC").UserClick();
  // Unlike set_value, a user click on the option that is already selected still raises Click.
  form.control("optC").UserClick();
  EXPECT_EQ(form.control("optA").value(), kUnchecked);
  EXPECT_EQ(form.control("optC").value(), kChecked);

  form.control("cmdGo").UserClick();
  EXPECT_EQ(form.events, (std::vector<std::string>{"optC.Click", "optC.Click", "cmdGo.Click"}));
}

TEST(ControlTest, DisabledOrInvisibleControlsCannotBeClicked) {
  struct Case {
    bool enabled;
    bool visible;
  };
  // Each case uses a fresh form so that no state carries over from one case to the next.
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    TestForm form;
    Control& box = form.control("chkBox");
    box.set_enabled(c.enabled);
    box.set_visible(c.visible);
    try {
      box.UserClick();
      ADD_FAILURE() << "clicked with enabled=" << c.enabled << " visible=" << c.visible;
    } catch (const Error& error) {
      // The refused click throws with kInvalidArgument and leaves both the value and events
      // untouched.
      EXPECT_EQ(error.number(), kInvalidArgument);
    }
    EXPECT_EQ(box.value(), kUnchecked);
    EXPECT_TRUE(form.events.empty());
  }
}

}  // namespace
}  // namespace qorv::platform::ui
