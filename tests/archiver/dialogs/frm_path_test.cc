/*
 * Tests frmPath, which edits the paths of six tools under the Paths section and keeps the last
 * browse folder under Settings/path_lastpath. Each tool has a text box txtPath<tool>, a label
 * lbl<Tool> and a browse button cmd<Tool>. The label is green when the text names an existing file
 * and red otherwise. Files are created under the scratch prefix's C: drive and on a D: drive
 * linked into dosdevices, so the dialog's existence checks find them through Windows-style paths.
 * Dirty, Speichern, Abbrechen and Schliessen are checked the same way as in the settings dialog.
 */
#include "archiver/dialogs/frm_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes/environ.h"
#include "platform/ui/msgbox.h"
#include "tests/archiver/carrovan_fixture.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;

// The tools' keys, which are also the suffix of each text box name and, capitalised, of each label
// and button name.
constexpr const char* kTools[] = {"zip", "unzip", "bsdtar", "tr", "cat", "sed"};

class FrmPathTest : public CarrovanTest {
 protected:
  // Drive D: with the file D:\gnu\zip.exe.
  FrmPathTest() {
    // A folder beside the prefix is exposed as drive D: through a symlink named "d:", so
    // D:\gnu\zip.exe is a real file that browsing can return.
    const std::filesystem::path drive = prefix.folder() / "drive_d";
    testing::ScratchPrefix::Write(drive / "gnu" / "zip.exe", "tool");
    std::filesystem::create_directories(prefix.prefix() / "dosdevices");
    std::filesystem::create_symlink(drive, prefix.prefix() / "dosdevices" / "d:");
  }

  // C:\tools\<name> as a file.
  std::string ExistingTool(const std::string& name) {
    // Creates the file in the prefix and returns the Windows-style path the dialog expects.
    testing::ScratchPrefix::Write(prefix.drive_c() / "tools" / name, "tool");
    return R"(C:\tools\)" + name;
  }

  ui::Control& Control(const std::string& name) { return *dialog.FindControl(name); }
  ui::Control& TextBox(const std::string& tool) { return Control("txtPath" + tool); }
  int LabelColor(const std::string& tool) {
    std::string label = "lbl" + tool;
    // Index 3 is the first letter after "lbl", so "zip" becomes "lblZip".
    label[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[3])));
    return Control(label).fore_color();
  }

  // Types the text one character at a time after what the box holds.
  void Type(const std::string& tool, const std::string& text) {
    // Each set_text is one change to the box, so the colour and Dirty are updated after every
    // character, as they are when a user types.
    for (char c : text) TextBox(tool).set_text(TextBox(tool).text() + c);
  }

  frmPath& dialog = frmPath::Instance();
};

TEST_F(FrmPathTest, OpeningWithEveryPathStoredShowsGreenAndClosesWithoutAQuestion) {
  // Every stored path names an existing file, so all labels are green and closing asks nothing.
  for (const char* tool : kTools) Store("Paths", tool, ExistingTool(std::string(tool) + ".exe"));
  dialog.Show();
  for (const char* tool : kTools) {
    EXPECT_EQ(TextBox(tool).text(), R"(C:\tools\)" + std::string(tool) + ".exe");
    EXPECT_EQ(LabelColor(tool), ui::kColorGreen) << tool;
  }
  EXPECT_FALSE(dialog.Dirty());
  dialog.cmdClose.UserClick();
  EXPECT_FALSE(dialog.loaded());
  EXPECT_TRUE(lines.empty());
}

// With no file, every box is empty and red, and LastPath falls back to the documents folder.
// Unlike the settings dialog, Show writes nothing. Save then writes path_lastpath and an empty
// value for every tool.
TEST_F(FrmPathTest, WithoutASettingsFileEverythingIsEmptyAndSaveWritesTheDocumentsFolder) {
  dialog.Show();
  for (const char* tool : kTools) {
    EXPECT_EQ(TextBox(tool).text(), "");
    EXPECT_EQ(LabelColor(tool), ui::kColorRed) << tool;
  }
  const std::string documents = platform::environ::SpecialFolder(platform::environ::kCsidlPersonal);
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(dialog.LastPath(), documents);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "opening writes nothing";

  dialog.cmdSave.UserClick();
  EXPECT_EQ(Stored("Settings", "path_lastpath"), documents);
  for (const char* tool : kTools) EXPECT_EQ(Stored("Paths", tool), "") << tool;
  EXPECT_FALSE(dialog.Dirty());
  EXPECT_TRUE(dialog.loaded());
}

TEST_F(FrmPathTest, LabelColoursFollowEveryKeystroke) {
  const std::string path = ExistingTool("zip.exe");
  dialog.Show();
  // Up to the last character the text names no file (red), the full path is green, and one extra
  // "x" is red again. The unzip row was never touched and stays red.
  Type("zip", path.substr(0, path.size() - 1));
  EXPECT_EQ(LabelColor("zip"), ui::kColorRed);
  EXPECT_TRUE(dialog.Dirty());
  Type("zip", path.substr(path.size() - 1));
  EXPECT_EQ(LabelColor("zip"), ui::kColorGreen);
  TextBox("zip").set_text(path + "x");
  EXPECT_EQ(LabelColor("zip"), ui::kColorRed);
  EXPECT_EQ(LabelColor("unzip"), ui::kColorRed);
}

TEST_F(FrmPathTest, TextsNoFileCanHaveShowRedWithoutInterruptingTyping) {
  dialog.Show();
  // The texts are a name with "|", an unmapped drive, a lone quote and wildcards. Each only turns
  // the label red, and no message box interrupts typing, since lines stays empty.
  for (const std::string text : {R"(C:\a|b.exe)", R"(Q:\zip.exe)", "\"", R"(C:\*<)"}) {
    TextBox("zip").set_text(text);
    EXPECT_EQ(LabelColor("zip"), ui::kColorRed) << text;
  }
  EXPECT_TRUE(lines.empty());
}

// The browse dialog is titled with the tool's file name, proposes that name and requires an
// existing file. The chosen path fills the box, turns it green and sets Dirty. LastPath becomes
// its folder with the trailing backslash, and the next browse, for sed, starts there.
TEST_F(FrmPathTest, BrowsingPicksTheFileAndTheNextBrowseStartsInItsFolder) {
  dialog.Show();
  ui.QueueFileAnswer(R"(D:\gnu\zip.exe)");
  Control("cmdZip").UserClick();

  EXPECT_EQ(lines,
            std::vector<std::string>{R"(dialog open "Ort für zip.exe angeben" -> D:\gnu\zip.exe)"});
  const ui::ScriptedUi::Record& first = ui.records().back();
  EXPECT_EQ(first.text, "zip.exe");
  EXPECT_EQ(first.style, ui::kFileMustExist);
  EXPECT_EQ(TextBox("zip").text(), R"(D:\gnu\zip.exe)");
  EXPECT_EQ(LabelColor("zip"), ui::kColorGreen);
  EXPECT_TRUE(dialog.Dirty());
  EXPECT_EQ(dialog.LastPath(), R"(D:\gnu\)");

  Control("cmdSed").UserClick();
  EXPECT_EQ(ui.records().back().init_dir, R"(D:\gnu\)");
  EXPECT_EQ(ui.records().back().title, "Ort für sed.exe angeben");

  dialog.cmdSave.UserClick();
  EXPECT_EQ(Stored("Settings", "path_lastpath"), R"(D:\gnu\)");
  EXPECT_EQ(Stored("Paths", "zip"), R"(D:\gnu\zip.exe)");
}

TEST_F(FrmPathTest, CancellingTheBrowseChangesNothing) {
  Store("Settings", "path_lastpath", R"(C:\tools\)");
  dialog.Show();
  // With no answer queued, the scripted file dialog answers cancel. The box, LastPath and Dirty
  // then stay as they were, and the browse starts in the stored path_lastpath.
  Control("cmdTr").UserClick();
  EXPECT_EQ(ui.records().back().answer, "cancel");
  EXPECT_EQ(ui.records().back().init_dir, R"(C:\tools\)");
  EXPECT_EQ(TextBox("tr").text(), "");
  EXPECT_EQ(dialog.LastPath(), R"(C:\tools\)");
  EXPECT_FALSE(dialog.Dirty());
}

TEST_F(FrmPathTest, AbbrechenAfterABrowseWritesNothing) {
  Store("Settings", "path_lastpath", R"(C:\tools\)");
  const std::string before = testing::ScratchPrefix::Read(SettingsFile());
  dialog.Show();
  ui.QueueFileAnswer(R"(D:\gnu\zip.exe)");
  Control("cmdZip").UserClick();
  dialog.cmdAbort.UserClick();
  EXPECT_FALSE(dialog.loaded());
  EXPECT_EQ(testing::ScratchPrefix::Read(SettingsFile()), before);

  dialog.Show();
  Control("cmdUnzip").UserClick();
  EXPECT_EQ(ui.records().back().init_dir, R"(C:\tools\)");
  EXPECT_EQ(TextBox("zip").text(), "");
}

// Save writes all six rows. A cleared box and an untouched box both store "", and a path to a
// missing file is stored as typed.
TEST_F(FrmPathTest, SavingWritesEveryRowAsItStands) {
  Store("Paths", "bsdtar", R"(C:\old\bsdtar.exe)");
  dialog.Show();
  TextBox("bsdtar").set_text("");
  TextBox("tr").set_text(R"(  C:\missing\tr.exe )");
  dialog.cmdSave.UserClick();
  EXPECT_EQ(Stored("Paths", "bsdtar"), "");
  EXPECT_EQ(Stored("Paths", "tr"), R"(C:\missing\tr.exe)")
      << "the profile functions drop the blanks around a value when reading";
  EXPECT_EQ(Stored("Paths", "zip"), "");
}

// Each case starts without a file. "no" and "cancel" leave the key missing, so nothing at all was
// written. Only "yes" stores the typed "z".
TEST_F(FrmPathTest, ClosingWithChangesAsksWhetherToSave) {
  struct Case {
    int answer;
    const char* answer_name;
    bool stays_open;
    const char* stored;
  };
  const Case cases[] = {
      {ui::kYes, "yes", false, "z"},
      {ui::kNo, "no", false, kMissing},
      {ui::kCancel, "cancel", true, kMissing},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(SettingsFile());
    lines.clear();
    dialog.Show();
    Type("zip", "z");
    ui.QueueMessageBoxAnswer(c.answer);
    dialog.cmdClose.UserClick();

    EXPECT_EQ(lines,
              std::vector<std::string>{kSaveQuestionLine + std::string(" -> ") + c.answer_name});
    EXPECT_EQ(dialog.loaded(), c.stays_open) << c.answer;
    EXPECT_EQ(Stored("Paths", "zip"), c.stored) << c.answer;
    if (c.stays_open) {
      EXPECT_EQ(TextBox("zip").text(), "z");
      dialog.cmdAbort.UserClick();
    }
  }
}

// A second Show on the loaded dialog keeps the typed text and Dirty.
TEST_F(FrmPathTest, OpeningAgainWhileOpenKeepsTheTypedText) {
  dialog.Show();
  Type("cat", "C:\\");
  dialog.Show();
  EXPECT_EQ(TextBox("cat").text(), "C:\\");
  EXPECT_TRUE(dialog.Dirty());
}

TEST_F(FrmPathTest, DesignMatchesTheDialog) {
  EXPECT_EQ(dialog.caption(), "Pfadeinstellungen");
  EXPECT_FALSE(dialog.min_max_buttons());
  EXPECT_EQ(dialog.client_width(), 8715);
  EXPECT_EQ(dialog.client_height(), 4920);
  // The filter and tool tip texts are compared exactly as the dialog holds them.
  EXPECT_EQ(dialog.dlgOpen.default_ext, "*.exe");
  EXPECT_EQ(dialog.dlgOpen.filter, "ausführebare Dateien (*.exe)|*.exe|Alle Dateinen (*.*)|*.**");
  EXPECT_EQ(TextBox("tr").tool_tip(), "Wird benötig wenn Musik exportiert werden soll");

  const std::vector<std::string> tab_order = {
      "txtPathtr",   "txtPathzip", "txtPathbsdtar", "txtPathcat", "cmdTr",        "cmdZip",
      "cmdBsdtar",   "cmdCat",     "l_path",        "cmdSave",    "cmdAbort",     "cmdClose",
      "fraCompUtil", "lblZip",     "lblBsdtar",     "fraMusic",   "lblTr",        "lblCat",
      "lblSed",      "txtPathsed", "cmdSed",        "lblUnzip",   "txtPathunzip", "cmdUnzip"};
  // A control's position in this list is its expected tab index.
  for (size_t index = 0; index < tab_order.size(); ++index) {
    EXPECT_EQ(Control(tab_order[index]).tab_index(), static_cast<int>(index)) << tab_order[index];
  }

  struct Row {
    const char* tool;
    int top;
    bool music;
    int text_box_height;
  };
  // The rows sit 480 apart, three in fraCompUtil from 600 and three in fraMusic from 2640. Only
  // unzip's box is 405 high.
  for (const Row& row : {Row{"zip", 600, false, 375}, Row{"unzip", 1080, false, 405},
                         Row{"bsdtar", 1560, false, 375}, Row{"tr", 2640, true, 375},
                         Row{"cat", 3120, true, 375}, Row{"sed", 3600, true, 375}}) {
    const ui::Control& text_box = TextBox(row.tool);
    EXPECT_EQ(text_box.rect().top, row.top) << row.tool;
    EXPECT_EQ(text_box.rect().left, 960);
    EXPECT_EQ(text_box.rect().width, 6015);
    EXPECT_EQ(text_box.rect().height, row.text_box_height) << row.tool;
    EXPECT_EQ(text_box.container(), row.music ? &dialog.fraMusic : &dialog.fraCompUtil);
  }
  EXPECT_EQ(Control("cmdZip").text(), "Durchsuchen");
  EXPECT_EQ(Control("lblBsdtar").text(), "bsdtar");
  EXPECT_EQ(dialog.fraCompUtil.text(), "Kompressions Utilities");
  EXPECT_EQ(dialog.fraMusic.text(), "Utilitys benötigt für Musik");
  EXPECT_EQ(dialog.fraMusic.container(), &dialog.l_path);
}

// FolderOf keeps everything up to and including the last backslash, and gives "" when there is
// none. It is static and needs no fixture.
TEST(FrmPathFolderOfTest, KeepsThePathUpToItsLastBackslash) {
  EXPECT_EQ(frmPath::FolderOf(R"(C:\tools\zip.exe)"), R"(C:\tools\)");
  EXPECT_EQ(frmPath::FolderOf(R"(D:\zip.exe)"), R"(D:\)");
  EXPECT_EQ(frmPath::FolderOf("zip.exe"), "");
}

}  // namespace
}  // namespace qorv::carrovan
