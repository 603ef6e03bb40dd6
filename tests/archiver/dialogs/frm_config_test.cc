/*
 * Tests the settings dialog frmConfig by clicking its controls through the scripted user interface
 * of CarrovanTest. They check the three Settings keys in the ini file, the states of the check
 * boxes and option buttons, the Dirty flag and the save question recorded in lines.
 * frmConfig::Instance() returns one shared dialog. Loops therefore unload it with Abbrechen or
 * Schliessen before the next Show, so that Show reads the file again. The fixture's destructor
 * unloads whatever is still loaded.
 */
#include "archiver/dialogs/frm_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archiver/dialogs/frm_path.h"
#include "platform/ui/msgbox.h"
#include "tests/archiver/carrovan_fixture.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;

class FrmConfigTest : public CarrovanTest {
 protected:
  // Writes to the same ini file the dialog reads. It is called before Show, so the values are in
  // place when the dialog loads.
  void StoreSettings(const char* export_music, const char* ask, const char* format) {
    Store("Settings", "export_music", export_music);
    Store("Settings", "ask_where_save_music", ask);
    Store("Settings", "preferred_fileformat", format);
  }

  frmConfig& dialog = frmConfig::Instance();
};

// With no file present, Show writes the defaults ("1", "1", "bzip2") and shows them. Loading them
// does not set Dirty.
TEST_F(FrmConfigTest, FirstOpeningCreatesTheFileWithTheDefaultsShown) {
  ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
  dialog.Show();
  EXPECT_EQ(Stored("Settings", "export_music"), "1");
  EXPECT_EQ(Stored("Settings", "ask_where_save_music"), "1");
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "bzip2");
  EXPECT_EQ(dialog.chkWm.value(), ui::kChecked);
  EXPECT_EQ(dialog.chkAm.value(), ui::kChecked);
  EXPECT_EQ(dialog.optBsdtar.value(), ui::kChecked);
  EXPECT_FALSE(dialog.Dirty());

  dialog.cmdClose.UserClick();
  EXPECT_FALSE(dialog.loaded());
  // The fixture's sink appends one line for every box or dialog the scripted interface shows, so
  // an empty list means no question was asked.
  EXPECT_TRUE(lines.empty()) << "closing an unchanged dialog asks nothing";
}

// Each row shows how a stored text maps to the controls. Only "1" checks a box, so "yes" shows
// unchecked. "bzip2" in any case selects Bzip2, and any other format, even "tar", selects Zip. The
// question box is enabled exactly when the music box is checked.
TEST_F(FrmConfigTest, StoredValuesAreShownWithoutCountingAsChanges) {
  struct Case {
    const char* export_music;
    const char* ask;
    const char* format;
    int wm;
    int am;
    bool am_enabled;
    bool zip;
  };
  const Case cases[] = {
      {"1", "1", "bzip2", ui::kChecked, ui::kChecked, true, false},
      {"0", "1", "zip", ui::kUnchecked, ui::kChecked, false, true},
      {"1", "0", "BZIP2", ui::kChecked, ui::kUnchecked, true, false},
      {"yes", "0", "tar", ui::kUnchecked, ui::kUnchecked, false, true},
      {"1", "1", "ZIP", ui::kChecked, ui::kChecked, true, true},
  };
  for (const Case& c : cases) {
    StoreSettings(c.export_music, c.ask, c.format);
    dialog.Show();
    const std::string where = std::string(c.export_music) + "/" + c.ask + "/" + c.format;
    EXPECT_EQ(dialog.chkWm.value(), c.wm) << where;
    EXPECT_EQ(dialog.chkAm.value(), c.am) << where;
    EXPECT_EQ(dialog.chkAm.enabled(), c.am_enabled) << where;
    EXPECT_EQ(dialog.optZip.value(), c.zip ? ui::kChecked : ui::kUnchecked) << where;
    EXPECT_EQ(dialog.optBsdtar.value(), c.zip ? ui::kUnchecked : ui::kChecked) << where;
    EXPECT_FALSE(dialog.Dirty()) << where;
    // Abbrechen unloads without saving, so the next case's Show loads the values just stored.
    dialog.cmdAbort.UserClick();
  }
  EXPECT_TRUE(lines.empty());
}

// Unchecking music disables the question box but keeps its value, and Save writes that value ("0")
// unchanged.
TEST_F(FrmConfigTest, UncheckingMusicGreysTheQuestionAndSaveKeepsItsState) {
  StoreSettings("1", "0", "bzip2");
  dialog.Show();
  dialog.chkWm.UserClick();
  EXPECT_FALSE(dialog.chkAm.enabled());
  EXPECT_TRUE(dialog.Dirty());

  // Saving writes all three keys and clears Dirty, but the dialog stays loaded.
  dialog.cmdSave.UserClick();
  EXPECT_FALSE(dialog.Dirty());
  EXPECT_TRUE(dialog.loaded()) << "saving leaves the dialog open";
  EXPECT_EQ(Stored("Settings", "export_music"), "0");
  EXPECT_EQ(Stored("Settings", "ask_where_save_music"), "0");
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "bzip2");

  dialog.chkWm.UserClick();
  EXPECT_TRUE(dialog.chkAm.enabled());
}

// Save writes what the controls show, not the stored text. "yes" and "no" were shown unchecked and
// become "0", and "tar" was shown as Zip and becomes "zip".
TEST_F(FrmConfigTest, SavingReplacesUnexpectedValuesWithTheDialogsOwn) {
  StoreSettings("yes", "no", "tar");
  dialog.Show();
  dialog.cmdSave.UserClick();
  EXPECT_EQ(Stored("Settings", "export_music"), "0");
  EXPECT_EQ(Stored("Settings", "ask_where_save_music"), "0");
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "zip");
}

TEST_F(FrmConfigTest, EveryChoiceMarksTheDialogChanged) {
  for (const char* name : {"chkWm", "chkAm", "optZip", "optBsdtar"}) {
    StoreSettings("1", "1", "zip");
    dialog.Show();
    // Controls are found by name, so all four choices go through the same click path.
    dialog.FindControl(name)->UserClick();
    EXPECT_TRUE(dialog.Dirty()) << name;
    dialog.cmdAbort.UserClick();
    EXPECT_FALSE(dialog.loaded()) << "Abbrechen closes at once";
  }
  EXPECT_TRUE(lines.empty()) << "Abbrechen asks nothing";
  // The file still holds "zip" after all four rounds, although optBsdtar was clicked in one of
  // them.
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "zip") << "Abbrechen saves nothing";
}

// The answer to the question decides the outcome. Yes saves ("zip") and closes. No closes and
// leaves "bzip2" stored. Cancel keeps the dialog open with the change and Dirty still set.
TEST_F(FrmConfigTest, ClosingWithChangesAsksWhetherToSave) {
  struct Case {
    int answer;
    const char* answer_name;
    bool stays_open;
    const char* stored_format;
  };
  const Case cases[] = {
      {ui::kYes, "yes", false, "zip"},
      {ui::kNo, "no", false, "bzip2"},
      {ui::kCancel, "cancel", true, "bzip2"},
  };
  for (const Case& c : cases) {
    StoreSettings("1", "1", "bzip2");
    lines.clear();
    dialog.Show();
    dialog.optZip.UserClick();
    // The answer is queued before the click, because the scripted box takes the next queued answer
    // when it is shown.
    ui.QueueMessageBoxAnswer(c.answer);
    dialog.cmdClose.UserClick();

    // The recorded line is the question's title and text, then " -> " and the name of the answer
    // given.
    EXPECT_EQ(lines,
              std::vector<std::string>{kSaveQuestionLine + std::string(" -> ") + c.answer_name});
    EXPECT_EQ(ui.records().back().style, ui::kYesNoCancel | ui::kQuestion);
    EXPECT_EQ(dialog.loaded(), c.stays_open) << c.answer;
    EXPECT_EQ(Stored("Settings", "preferred_fileformat"), c.stored_format) << c.answer;
    if (c.stays_open) {
      EXPECT_EQ(dialog.optZip.value(), ui::kChecked);
      EXPECT_TRUE(dialog.Dirty());
      // Unloads the dialog that Cancel left open, so the next case starts from a fresh Show.
      dialog.cmdAbort.UserClick();
    }
  }
}

// Save clears Dirty, so the following Schliessen unloads at once.
TEST_F(FrmConfigTest, SaveThenCloseAsksNothing) {
  dialog.Show();
  dialog.optZip.UserClick();
  dialog.cmdSave.UserClick();
  dialog.cmdClose.UserClick();
  EXPECT_FALSE(dialog.loaded());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "zip");
}

// A second Show on a loaded dialog does not reload the file, so the unsaved clicks survive. Only
// after Abbrechen does Show read the stored defaults again.
TEST_F(FrmConfigTest, OpeningAgainWhileOpenKeepsTheUnsavedChanges) {
  dialog.Show();
  dialog.optZip.UserClick();
  dialog.chkWm.UserClick();
  dialog.Show();
  EXPECT_EQ(dialog.optZip.value(), ui::kChecked);
  EXPECT_EQ(dialog.chkWm.value(), ui::kUnchecked);
  EXPECT_TRUE(dialog.Dirty());

  dialog.cmdAbort.UserClick();
  dialog.Show();
  EXPECT_EQ(dialog.optBsdtar.value(), ui::kChecked) << "after closing, opening reads the file";
  EXPECT_EQ(dialog.chkWm.value(), ui::kChecked);
}

// The Pfade menu opens frmPath while frmConfig stays visible and keeps its unsaved change. Closing
// frmPath, which holds no changes, unloads only frmPath.
TEST_F(FrmConfigTest, PathsMenuOpensTheToolPathsDialogBesideIt) {
  dialog.Show();
  dialog.optZip.UserClick();
  dialog.mnuPath.UserClick();
  EXPECT_TRUE(frmPath::Instance().visible());
  EXPECT_TRUE(dialog.visible());
  EXPECT_TRUE(dialog.Dirty());

  frmPath::Instance().FindControl("cmdClose")->UserClick();
  EXPECT_FALSE(frmPath::Instance().loaded());
  EXPECT_TRUE(dialog.loaded()) << "closing one dialog leaves the other open";
}

// Compares the dialog's size, each control's caption, rectangle and tab index, and the nesting of
// the option buttons and menus against fixed numbers.
TEST_F(FrmConfigTest, DesignMatchesTheDialog) {
  EXPECT_EQ(dialog.caption(), "Einstellungen");
  EXPECT_FALSE(dialog.min_max_buttons());
  EXPECT_EQ(dialog.client_width(), 5475);
  EXPECT_EQ(dialog.client_height(), 2265);
  struct Expected {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
  };
  const Expected expected[] = {
      {"fraVer", "Verhalten", 0, 0, 5415, 1695, 0},
      {"chkWm", "Musik exportieren", 120, 240, 3855, 255, 8},
      {"chkAm", "Nachfragen wo Musik gespeichert werden soll", 120, 480, 4935, 375, 1},
      {"lblFormat", "Bevorzugt in folgendem Format exportieren:", 120, 960, 4215, 255, 4},
      {"optZip", "Zip", 120, 1200, 615, 255, 2},
      {"optBsdtar", "Bzip2", 840, 1200, 855, 255, 3},
      {"cmdSave", "Speichern", 120, 1800, 1095, 375, 5},
      {"cmdAbort", "Abbrechen", 3000, 1800, 1095, 375, 6},
      {"cmdClose", "Schliessen", 4200, 1800, 1095, 375, 7},
  };
  for (const Expected& e : expected) {
    const ui::Control* control = dialog.FindControl(e.name);
    // ASSERT ends the test on a missing control, since the checks below dereference it.
    ASSERT_NE(control, nullptr) << e.name;
    EXPECT_EQ(control->text(), e.caption);
    EXPECT_EQ(control->rect().left, e.left) << e.name;
    EXPECT_EQ(control->rect().top, e.top) << e.name;
    EXPECT_EQ(control->rect().width, e.width) << e.name;
    EXPECT_EQ(control->rect().height, e.height) << e.name;
    EXPECT_EQ(control->tab_index(), e.tab) << e.name;
  }
  EXPECT_EQ(dialog.optZip.container(), &dialog.fraVer);
  EXPECT_EQ(dialog.optBsdtar.container(), &dialog.fraVer);
  EXPECT_EQ(dialog.mnuSettings.text(), "Einstellungen");
  EXPECT_EQ(dialog.mnuPath.text(), "Pfade");
  EXPECT_EQ(dialog.mnuPath.container(), &dialog.mnuSettings);
}

}  // namespace
}  // namespace qorv::carrovan
