/*
 * Shows the application's forms and the desktop backend's dialogs on a real X server, then drives
 * them as a user would through DesktopDriver. Each test starts from CarrovanTest's prefix and
 * stored settings, opens forms through Shown, clicks and types into them, and then compares the
 * control model, the widgets and the stored settings. Calls that open a modal window block in its
 * loop until it closes, so OnNextModal or a toolkit timeout is armed before such a call and acts
 * from inside that loop. Screenshots go to the screenshot folder.
 */
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "archiver/dialogs/frm_config.h"
#include "archiver/dialogs/frm_path.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/support/mod_output.h"
#include "platform/error.h"
#include "platform/ui/desktop/caption_fit.h"
#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/frame_box.h"
#include "platform/ui/desktop/label_box.h"
#include "platform/ui/desktop/title_bar.h"
#include "platform/ui/desktop/twips.h"
#include "platform/ui/desktop/widget_state.h"
#include "platform/ui/msgbox.h"
#include "tests/archiver/carrovan_fixture.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace qorv::platform::ui::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using DesktopFormsTest = DesktopTest<carrovan::CarrovanTest>;

TEST_F(DesktopFormsTest, EveryFormIsDrawnAtItsLayout) {
  // The bsdtar path is stored and its file created, while zip gets neither; the test later expects
  // lblBsdtar green and lblZip red.
  Store("Paths", "bsdtar", R"(C:\tools\bsdtar.exe)");
  fs::create_directories(prefix.drive_c() / "tools");
  std::ofstream(prefix.drive_c() / "tools" / "bsdtar.exe") << "tool";
  // The ComPtr holds the main form for the whole test, while the loop shows it next to the two
  // dialog singletons.
  const com::ComPtr<carrovan::frmMain> main_window = carrovan::frmMain::Instance();
  Form* forms[] = {main_window.Get(), &carrovan::frmConfig::Instance(),
                   &carrovan::frmPath::Instance()};
  for (Form* form : forms) {
    SCOPED_TRACE(form->name());
    FormWindow& window = Shown(*form);
    ExpectDrawnAtLayout(window);
    ExpectCaptionsFit(window);
    Screenshot(window, form->name());
  }
  // All three windows stay open after the loop, so the paths window is looked up again to read its
  // labels.
  FormWindow& paths = *desktop().WindowOf(carrovan::frmPath::Instance());
  EXPECT_EQ(WidgetNamed(paths, "lblBsdtar").labelcolor(), ToFlColor(kColorGreen));
  EXPECT_EQ(WidgetNamed(paths, "lblZip").labelcolor(), ToFlColor(kColorRed));
  // This menu path is the same item that a later test opens by clicking.
  EXPECT_NE(desktop()
                .WindowOf(carrovan::frmConfig::Instance())
                ->menu_bar()
                ->find_item("Einstellungen/Pfade"),
            nullptr);
}

// As Windows places new windows: the first near the screen's top-left corner, each next one
// a title bar lower and further right, so every title stays in sight.
TEST_F(DesktopFormsTest, ModelessWindowsCascadeFromTheTopLeftCorner) {
  const com::ComPtr<carrovan::frmMain> main_window = carrovan::frmMain::Instance();
  const std::vector<FormWindow*> windows = {&Shown(*main_window.Get()),
                                            &Shown(carrovan::frmConfig::Instance()),
                                            &Shown(carrovan::frmPath::Instance())};
  // Example: windows at (24,24), (54,54) and (84,84) pass: the first lies within 40 px of the
  // corner, and each step is 30 px, equal in x and y.
  EXPECT_LE(windows[0]->x(), 40);
  EXPECT_LE(windows[0]->y(), 40);
  for (size_t next = 1; next < windows.size(); ++next) {
    SCOPED_TRACE(next);
    const int step_x = windows[next]->x() - windows[next - 1]->x();
    const int step_y = windows[next]->y() - windows[next - 1]->y();
    EXPECT_GE(step_x, 20);
    EXPECT_LE(step_x, 40);
    EXPECT_EQ(step_y, step_x);
  }
}

// As "Fenster öffnen" on a window that is open but covered needs: showing it again brings it
// to the front, where the next click reaches it.
TEST_F(DesktopFormsTest, ShowingAnOpenWindowBringsItToTheFront) {
  const com::ComPtr<carrovan::frmMain> main_window = carrovan::frmMain::Instance();
  FormWindow& first = Shown(*main_window.Get());
  FormWindow& second = Shown(carrovan::frmConfig::Instance());
  // The window shown last is on top; showing the first form again must return the same FormWindow
  // and raise it.
  ASSERT_TRUE(DesktopDriver::IsAbove(second, first));
  EXPECT_EQ(&Shown(*main_window.Get()), &first) << "the same window, not a new one";
  EXPECT_TRUE(DesktopDriver::IsAbove(first, second));
  desktop().Refresh();
  DesktopDriver::Settle();
  EXPECT_TRUE(DesktopDriver::IsAbove(first, second)) << "only a Show raises, not a refresh";
  Shown(carrovan::frmConfig::Instance());
  EXPECT_TRUE(DesktopDriver::IsAbove(second, first));
}

TEST_F(DesktopFormsTest, SettingsDialogIsClickedThrough) {
  carrovan::frmConfig& dialog = carrovan::frmConfig::Instance();
  FormWindow& window = Shown(dialog);
  ASSERT_FALSE(dialog.Dirty());

  // Clicking one option button clears the other, both in the model and in the widget, and marks
  // the dialog dirty.
  DesktopDriver::Click(WidgetNamed(window, "optZip"));
  EXPECT_EQ(dialog.optZip.value(), kChecked);
  EXPECT_EQ(dialog.optBsdtar.value(), kUnchecked);
  EXPECT_EQ(static_cast<Fl_Button&>(WidgetNamed(window, "optBsdtar")).value(), 0);
  EXPECT_TRUE(dialog.Dirty());

  // Unchecking chkWm greys chkAm out but leaves its own value at 1.
  DesktopDriver::Click(WidgetNamed(window, "chkWm"));
  EXPECT_EQ(dialog.chkWm.value(), kUnchecked);
  EXPECT_FALSE(WidgetNamed(window, "chkAm").active()) << "greyed while music is not exported";
  EXPECT_EQ(static_cast<Fl_Button&>(WidgetNamed(window, "chkAm")).value(), 1);

  // "Schliessen" asks first; "Abbrechen" in the box keeps the dialog and its changes.
  auto seen = DesktopDriver::OnNextModal(
      [](Fl_Window& box) { DesktopDriver::ClickButton(box, "Abbrechen"); });
  // OnNextModal was armed before this click, so its timer is already waiting when the question
  // box's modal loop starts.
  DesktopDriver::Click(WidgetNamed(window, "cmdClose"));
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->title, "Änderungen speichern?");
  EXPECT_THAT(seen->buttons, ElementsAre("Ja", "Nein", "Abbrechen"));
  EXPECT_THAT(seen->boxes,
              ::testing::Contains("Änderungen sind nicht gespeichert, soll gespeichert werden"));
  // Abbrechen leaves the dialog loaded and optZip still set in the widget.
  EXPECT_TRUE(dialog.loaded());
  EXPECT_EQ(static_cast<Fl_Button&>(WidgetNamed(window, "optZip")).value(), 1);

  seen =
      DesktopDriver::OnNextModal([](Fl_Window& box) { DesktopDriver::ClickButton(box, "Nein"); });
  DesktopDriver::Click(WidgetNamed(window, "cmdClose"));
  EXPECT_TRUE(seen->opened);
  EXPECT_FALSE(dialog.loaded());
  EXPECT_EQ(desktop().WindowOf(dialog), nullptr);
  // Nein closes the dialog without saving, so the stored format remains bzip2 rather than the zip
  // that was clicked.
  EXPECT_EQ(Stored("Settings", "preferred_fileformat"), "bzip2");
}

TEST_F(DesktopFormsTest, TheMenuOpensTheToolPathsWhoseLabelsFollowTheTyping) {
  carrovan::frmConfig& settings = carrovan::frmConfig::Instance();
  FormWindow& settings_window = Shown(settings);
  Fl_Menu_Bar& bar = *settings_window.menu_bar();
  // The menu runs its own loop once it is open, so the click on its first item, 20 px in and just
  // below the bar, is scheduled before the bar is clicked.
  DesktopDriver::ClickScreenLater(settings_window.x_root() + 20,
                                  settings_window.y_root() + bar.h() + 10);
  DesktopDriver::ClickAt(bar, 20, bar.h() / 2);
  DesktopDriver::Settle();

  carrovan::frmPath& paths = carrovan::frmPath::Instance();
  ASSERT_TRUE(paths.visible()) << "Einstellungen/Pfade opens the tool paths";
  FormWindow& paths_window = *desktop().WindowOf(paths);
  EXPECT_GT(paths_window.x(), settings_window.x()) << "cascaded";
  EXPECT_GT(paths_window.y(), settings_window.y()) << "cascaded";

  // zip.exe is created under drive C, so only the full typed path c:\zip.exe names an existing
  // file: after "c" the label is red, after the rest it turns green.
  std::ofstream(prefix.drive_c() / "zip.exe") << "tool";
  DesktopDriver::Click(WidgetNamed(paths_window, "txtPathzip"));
  DesktopDriver::Type("c");
  EXPECT_EQ(paths.FindControl("txtPathzip")->text(), "c");
  EXPECT_TRUE(paths.Dirty());
  EXPECT_EQ(WidgetNamed(paths_window, "lblZip").labelcolor(), fl_rgb_color(255, 0, 0)) << "red";
  DesktopDriver::Type(":\\zip.exe");
  EXPECT_EQ(WidgetNamed(paths_window, "lblZip").labelcolor(), fl_rgb_color(0, 255, 0)) << "green";

  // cmdAbort unloads only the paths dialog and stores nothing, so the zip entry is still missing.
  DesktopDriver::Click(WidgetNamed(paths_window, "cmdAbort"));
  EXPECT_FALSE(paths.loaded());
  EXPECT_TRUE(settings.loaded()) << "the two dialogs close independently";
  EXPECT_EQ(Stored("Paths", "zip"), kMissing);
}

// A form of the test's own: a check box and an option button whose click handlers take the
// choice back, and a label.
class RefusingForm : public Form {
 public:
  // Each handler captures the Control returned by AddControl by reference and unchecks that same
  // control whenever it is clicked.
  RefusingForm() : Form("frmRefusing", "Verweigert", 3000, 1600) {
    for (const auto& [name, kind, top] :
         {std::tuple{"chkNever", ControlKind::kCheckBox, 120},
          std::tuple{"optNever", ControlKind::kOptionButton, 520}}) {
      Control& refused = AddControl(name, kind, "Nie gewählt", {120, top, 2400, 300}, top);
      refused.on_click = [&refused] { refused.set_value(kUnchecked); };
    }
    AddControl("lblNote", ControlKind::kLabel, "Hinweis", {120, 920, 2400, 300}, 1000);
  }
};

// The widget shows what its control holds once the form's code has run: a check box or
// option button whose handler takes the choice back shows none, a label the code hides or
// disables is hidden or disabled, and shown and enabled again, and a colour keeps its red,
// green and blue.
TEST_F(DesktopFormsTest, WidgetsShowWhatTheFormsCodeLeftInTheirControls) {
  RefusingForm form;
  FormWindow& window = Shown(form);
  // After the click and a Settle, both the model and the widget must show the choice as undone by
  // the handler.
  for (const char* name : {"chkNever", "optNever"}) {
    auto& never = static_cast<Fl_Button&>(WidgetNamed(window, name));
    DesktopDriver::Click(never);
    DesktopDriver::Settle();
    EXPECT_EQ(form.FindControl(name)->value(), kUnchecked) << name;
    EXPECT_EQ(never.value(), 0) << name << ": the choice the handler took back";
  }

  Control& note = *form.FindControl("lblNote");
  // The label is first hidden and disabled, then shown and enabled, with a Refresh after each
  // change so the widget picks up the control's state.
  for (const bool on : {false, true}) {
    note.set_visible(on);
    note.set_enabled(on);
    desktop().Refresh();
    EXPECT_EQ(WidgetNamed(window, "lblNote").visible() != 0, on);
    EXPECT_EQ(WidgetNamed(window, "lblNote").active() != 0, on);
  }
  note.set_fore_color(0x804020);  // blue 80, green 40, red 20, as Windows holds a colour
  desktop().Refresh();
  // fl_rgb_color takes red, green, blue, so the Windows value 0x804020 becomes 0x20, 0x40, 0x80.
  EXPECT_EQ(WidgetNamed(window, "lblNote").labelcolor(), fl_rgb_color(0x20, 0x40, 0x80));
  form.Unload();
}

// A caption takes the dialog font, or else the largest smaller size at which it fits the
// room its box leaves it, one size at a time down to the smallest readable one. Every width
// and height of each kind of box is walked, shrinking and then growing the same box, so each
// fit starts afresh from the dialog font.
TEST_F(DesktopFormsTest, ACaptionTakesTheLargestSizeThatFitsItsRoom) {
  struct Kind {
    const char* name;
    // Builds the kind's widget at 10 x 40; the test resizes it for every place it checks.
    Fl_Widget* (*make)();
    // The width a caption may take in the box at that font size: a centred one keeps two
    // pixels clear of each side of the frame, one aligned to a side FLTK's margin of three,
    // a label's one pixel at its right; a check box's caption starts two pixels after a
    // mark as wide as the font is high, which stands two pixels inside the frame.
    int (*room)(const Fl_Widget& box, int size);
  };
  // The room functions subtract the frame's horizontal border (box_dw) or twice its left border
  // (box_dx) before the margins described above.
  const Kind kinds[] = {
      {"button", []() -> Fl_Widget* { return new Fl_Button(0, 0, 10, 40); },
       [](const Fl_Widget& box, int) { return box.w() - Fl::box_dw(box.box()) - 4; }},
      {"button aligned left",
       []() -> Fl_Widget* {
         auto* button = new Fl_Button(0, 0, 10, 40);
         button->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
         return button;
       },
       [](const Fl_Widget& box, int) { return box.w() - Fl::box_dw(box.box()) - 6; }},
      {"label", []() -> Fl_Widget* { return new LabelBox(0, 0, 10, 40); },
       [](const Fl_Widget& box, int) { return box.w() - Fl::box_dw(box.box()) - 1; }},
      {"frame", []() -> Fl_Widget* { return new FrameBox(0, 0, 10, 40); },
       [](const Fl_Widget& box, int) { return box.w() - 2 * FrameBox::kCaptionIndent; }},
      {"check box", []() -> Fl_Widget* { return new Fl_Check_Button(0, 0, 10, 40); },
       [](const Fl_Widget& box, int size) {
         return box.w() - 2 * Fl::box_dx(box.box()) - 2 - size - 2;
       }},
  };
  const char* caption = "Pfad für bsdtar";
  // Measures the caption unwrapped (wrap width 0) in Helvetica at that size; it fits when its
  // width is within the kind's room and its height is within the box height less the frame's
  // vertical border.
  const auto fits_at = [&](const Fl_Widget& box, const Kind& kind, int size) {
    int width = 0;
    int height = 0;
    fl_font(FL_HELVETICA, size);
    fl_measure(caption, width, height, 0);
    return width <= kind.room(box, size) && height <= box.h() - Fl::box_dh(box.box());
  };
  // Every width at a generous height, then every height at a generous width.
  std::vector<std::pair<int, int>> places;
  // Width shrinks 200 to 10 and grows back at height 40, then height shrinks 40 to 6 and grows
  // back at width 200.
  for (int width = 200; width >= 10; --width) places.emplace_back(width, 40);
  for (int width = 10; width <= 200; ++width) places.emplace_back(width, 40);
  for (int height = 40; height >= 6; --height) places.emplace_back(200, height);
  for (int height = 6; height <= 40; ++height) places.emplace_back(200, height);
  // With no current group, new widgets are not added to any open group, so the unique_ptr alone
  // owns each box.
  Fl_Group::current(nullptr);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<Fl_Widget> box(kind.make());
    box->label(caption);
    std::vector<int> sizes_seen;
    for (const auto& [width, height] : places) {
      box->size(width, height);
      FitCaption(*box);
      // The expected size is the first one from kDialogFontSize downward at which the caption
      // fits, or kSmallestFontSize if none above it fits.
      int expected = kSmallestFontSize;
      for (int size = kDialogFontSize; size > kSmallestFontSize; --size) {
        if (fits_at(*box, kind, size)) {
          expected = size;
          break;
        }
      }
      ASSERT_EQ(box->labelsize(), expected) << "at " << width << " x " << height;
      // Records the fitted size only when it changes, so runs of equal sizes collapse into one
      // entry.
      if (sizes_seen.empty() || sizes_seen.back() != expected) sizes_seen.push_back(expected);
    }
    // Each of the four walks must pass through every size between 11 and 8 one step at a time, and
    // the growing box must get back to 11.
    EXPECT_EQ(sizes_seen, (std::vector<int>{11, 10, 9, 8, 9, 10, 11, 10, 9, 8, 9, 10, 11}));
  }
}

// What a file dialog shows: its folder, its name, its type and the lines of its list.
struct DialogSeen {
  std::string folder;
  std::string name;
  std::string type;
  std::vector<std::string> lines;
  // Whether the "Aufwärts" button is active.
  bool up_active = false;
};

// Walks every descendant: a choice gives the type, the input labelled "Dateiname:" gives the name
// and any other input the folder, and the lines of every list are appended in order.
DialogSeen SeenIn(Fl_Window& dialog) {
  DialogSeen seen;
  EachChild(dialog, [&](Fl_Widget& widget) {
    const std::string label = widget.label() ? widget.label() : "";
    if (auto* choice = dynamic_cast<Fl_Choice*>(&widget)) seen.type = choice->text();
    if (auto* input = dynamic_cast<Fl_Input*>(&widget)) {
      (label == "Dateiname:" ? seen.name : seen.folder) = input->value();
    }
    if (auto* list = dynamic_cast<Fl_Browser*>(&widget)) {
      for (int line = 1; line <= list->size(); ++line) seen.lines.emplace_back(list->text(line));
    }
    if (label == "Aufwärts") seen.up_active = widget.active();
  });
  return seen;
}

// Returns the first widget in walk order whose label equals the given text, or null if none does.
Fl_Widget* LabelledChild(Fl_Window& dialog, const std::string& label) {
  Fl_Widget* found = nullptr;
  EachChild(dialog, [&](Fl_Widget& widget) {
    if (!found && widget.label() && label == widget.label()) found = &widget;
  });
  return found;
}

// Returns the first list found in walk order, or null if the dialog has none.
Fl_Browser* ListOf(Fl_Window& dialog) {
  Fl_Browser* found = nullptr;
  EachChild(dialog, [&](Fl_Widget& widget) {
    if (!found) found = dynamic_cast<Fl_Browser*>(&widget);
  });
  return found;
}

TEST_F(DesktopFormsTest, BrowsingForAToolShowsTheFileDialogAndTakesThePickedFile) {
  fs::create_directories(prefix.drive_c() / "gnu" / "bin");
  std::ofstream(prefix.drive_c() / "gnu" / "zip.exe") << "tool";
  std::ofstream(prefix.drive_c() / "gnu" / "liesmich.txt") << "text";
  // The stored last path makes the dialog open in C:\gnu; the exe filter shows bin and zip.exe but
  // not liesmich.txt.
  Store("Settings", "path_lastpath", R"(C:\gnu\)");
  carrovan::frmPath& paths = carrovan::frmPath::Instance();
  FormWindow& window = Shown(paths);

  DialogSeen dialog;
  DialogSeen in_bin;
  auto seen = DesktopDriver::OnNextModal([&](Fl_Window& chooser) {
    dialog = SeenIn(chooser);
    ExpectCaptionsFit(chooser);
    Screenshot(chooser, "file-dialog-open");
    // A double click on the first line, the folder bin, opens it; "Aufwärts" comes back.
    DesktopDriver::DoubleClickAt(*ListOf(chooser), 30, 10);
    in_bin = SeenIn(chooser);
    DesktopDriver::ClickButton(chooser, "Aufwärts");
    // Back in C:\gnu, Öffnen takes the file that is named in the name field.
    DesktopDriver::ClickButton(chooser, "Öffnen");
  });
  DesktopDriver::Click(WidgetNamed(window, "cmdZip"));

  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->title, "Ort für zip.exe angeben");
  EXPECT_THAT(seen->buttons, ElementsAre("Aufwärts", "Öffnen", "Abbrechen"));
  EXPECT_THAT(seen->boxes, ElementsAre("Suchen in:", "Dateiname:", "Dateityp:"));
  EXPECT_EQ(dialog.folder, R"(C:\gnu)");
  EXPECT_EQ(dialog.name, "zip.exe");
  EXPECT_EQ(dialog.type, "ausführebare Dateien (*.exe)");
  EXPECT_THAT(dialog.lines, ElementsAre("@b@.bin", "@.zip.exe"))
      << "folders, then the type's files";
  EXPECT_EQ(in_bin.folder, R"(C:\gnu\bin)");
  EXPECT_EQ(paths.FindControl("txtPathzip")->text(), R"(C:\gnu\zip.exe)");
  // LastPath still holds C:\gnu\, the folder the file was picked from.
  EXPECT_EQ(paths.LastPath(), R"(C:\gnu\)");
  EXPECT_EQ(WidgetNamed(window, "lblZip").labelcolor(), ToFlColor(kColorGreen));
}

// The user climbs to the drive's root and no further, types Z:\ for the host's root, then a
// Windows path for the new archive; the chosen type's extension is added.
TEST_F(DesktopFormsTest, TheSaveDialogGoesByWindowsPaths) {
  const fs::path quorvane = prefix.drive_c() / "Program Files" / "Quorvane";
  fs::create_directories(quorvane / "Plugins");
  for (const char* name : {"alt.tar.bz2", "alt.zip", "notiz.txt"}) std::ofstream(quorvane / name);
  std::vector<DialogSeen> steps;
  auto seen = DesktopDriver::OnNextModal([&](Fl_Window& dialog) {
    steps.push_back(SeenIn(dialog));
    Screenshot(dialog, "file-dialog-save");
    DesktopDriver::ClickButton(dialog, "Aufwärts");
    DesktopDriver::ClickButton(dialog, "Aufwärts");
    steps.push_back(SeenIn(dialog));
    DesktopDriver::Click(*LabelledChild(dialog, "Dateiname:"));
    DesktopDriver::Type("Z:\\\n");
    steps.push_back(SeenIn(dialog));
    DesktopDriver::Type("C:\\Program Files\\Quorvane\\neu\n");
  });
  // filter_index counts from 1, so 2 selects the zip type, even though default_ext names tar.bz2;
  // the list then shows alt.zip but not alt.tar.bz2.
  const std::optional<std::string> chosen = desktop().ShowFileDialog(
      {.kind = FileDialogKind::kSave,
       .title = "Zielort wählen",
       .file_name = "",
       .default_ext = "*.tar.bz2",
       .filter = "BZip2 komprimiertes Archiv (*.tar.bz2)|*.tar.bz2|Zip komprimiertes Archiv "
                 "(*.zip)|*.zip",
       .filter_index = 2,
       .init_dir = R"(C:\Program Files\Quorvane)",
       .flags = 0});

  ASSERT_TRUE(seen->opened);
  EXPECT_THAT(seen->buttons, ElementsAre("Aufwärts", "Speichern", "Abbrechen"));
  EXPECT_THAT(seen->boxes, ElementsAre("Speichern in:", "Dateiname:", "Dateityp:"));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].folder, R"(C:\Program Files\Quorvane)");
  EXPECT_EQ(steps[0].type, "Zip komprimiertes Archiv (*.zip)");
  EXPECT_THAT(steps[0].lines, ElementsAre("@b@.Plugins", "@.alt.zip"));
  EXPECT_EQ(steps[1].folder, "C:\\");
  EXPECT_FALSE(steps[1].up_active) << "nothing above the drive";
  EXPECT_THAT(steps[1].lines, ::testing::Contains("@b@.Program Files"));
  EXPECT_EQ(steps[2].folder, "Z:\\");
  EXPECT_THAT(steps[2].lines, ::testing::Contains("@b@.tmp"));
  // The typed name has no extension, so the chosen type's .zip is appended.
  EXPECT_EQ(chosen, R"(C:\Program Files\Quorvane\neu.zip)");
}

TEST_F(DesktopFormsTest, TheFolderBrowserShowsWindowsFoldersOnly) {
  fs::create_directories(prefix.drive_c() / "Musik");
  std::ofstream(prefix.drive_c() / "liesmich.txt");
  DialogSeen browser;
  auto seen = DesktopDriver::OnNextModal([&](Fl_Window& dialog) {
    browser = SeenIn(dialog);
    ExpectCaptionsFit(dialog);
    Screenshot(dialog, "folder-browser");
    DesktopDriver::ClickButton(dialog, "OK");
  });
  const std::optional<std::string> chosen = desktop().BrowseForFolder(
      {.title = "Wählen Sie einen Ordner aus:", .options = 1, .root = ""});

  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->title, "Ordner suchen");
  EXPECT_THAT(seen->buttons, ElementsAre("Aufwärts", "OK", "Abbrechen"));
  EXPECT_THAT(seen->boxes, ElementsAre("Wählen Sie einen Ordner aus:", "Suchen in:"));
  EXPECT_EQ(browser.folder, "C:\\");
  EXPECT_THAT(browser.lines, ::testing::Contains("@b@.Musik"));
  EXPECT_THAT(browser.lines, ::testing::Not(::testing::Contains("@.liesmich.txt")));
  EXPECT_EQ(chosen, "C:\\");
}

TEST_F(DesktopFormsTest, MessageBoxesShowTheirButtonsAndIcon) {
  struct Case {
    int style;
    std::vector<std::string> buttons;
    std::string icon;
    std::string press;
    int result;
  };
  // Each case gives a style, the buttons in order, the icon character (empty for none), the button
  // to press and MsgBox's expected result.
  const Case cases[] = {
      {kYesNoCancel | kQuestion, {"Ja", "Nein", "Abbrechen"}, "?", "Nein", kNo},
      {kOkOnly | kInformation, {"OK"}, "i", "OK", kOk},
      {kAbortRetryIgnore | kCritical,
       {"Abbrechen", "Wiederholen", "Ignorieren"},
       "X",
       "Ignorieren",
       kIgnore},
      {kRetryCancel | kExclamation, {"Wiederholen", "Abbrechen"}, "!", "Wiederholen", kRetry},
      {kOkCancel, {"OK", "Abbrechen"}, "", "Abbrechen", kCancel},
      {kYesNo, {"Ja", "Nein"}, "", "Ja", kYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Armed anew for each case before MsgBox, which blocks until the chosen button is pressed;
    // only the first case is saved as a screenshot.
    auto seen = DesktopDriver::OnNextModal([&](Fl_Window& box) {
      if (c.style == (kYesNoCancel | kQuestion)) Screenshot(box, "msgbox");
      DesktopDriver::ClickButton(box, c.press);
    });
    EXPECT_EQ(MsgBox("Exportieren abgeschlossen", c.style, "fertig"), c.result);
    EXPECT_EQ(seen->title, "fertig");
    EXPECT_THAT(seen->buttons, ElementsAreArray(c.buttons));
    std::vector<std::string> expected_boxes;
    // A box with no icon shows only the message among its captioned widgets.
    if (!c.icon.empty()) expected_boxes.push_back(c.icon);
    expected_boxes.push_back("Exportieren abgeschlossen");
    EXPECT_THAT(seen->boxes, ElementsAreArray(expected_boxes));
  }
}

TEST_F(DesktopFormsTest, ALongConsoleCommandShowsItsLatestLineAndTheTime) {
  struct Seen {
    DesktopUi* desktop;
    bool shown = false;
    std::string line;
    std::string elapsed;
  } seen{&desktop(), false, {}, {}};
  // The captureless lambda converts to the toolkit's callback pointer and gets the Seen record
  // through its void* argument.
  Fl::add_timeout(
      0.8,
      [](void* data) {
        auto& seen = *static_cast<Seen*>(data);
        const ProgressWindow& progress = seen.desktop->progress();
        seen.shown = progress.shown();
        seen.line = progress.latest_line();
        seen.elapsed = progress.elapsed_text();
        if (Fl::modal()) Screenshot(*Fl::modal(), "progress");
      },
      &seen);

  // At 0.8 s the command has written its stderr line and is sleeping for 1.5 s, so the progress
  // window is up and shows that line and a running time under one second.
  const std::string output = carrovan::RunAndCapture(
      R"(sh -c "echo listing; sleep 0.2; echo a music/track01.wav >&2; sleep 1.5; echo done")",
      true, false, true);

  // The stderr line appears in the progress window but not in the output, which holds only the
  // stdout lines.
  EXPECT_EQ(output, "listing\ndone\n") << "the caller still gets only what it asked for";
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.line, "a music/track01.wav");
  EXPECT_THAT(seen.elapsed, StartsWith("Laufzeit: 0:0"));
  EXPECT_FALSE(desktop().progress().shown()) << "gone once the command has ended";
}

// The shell's background child keeps the output open: the caller gets its answer only once
// "Abbrechen" has ended everything the command started.
TEST_F(DesktopFormsTest, AbbrechenEndsTheCommandAndItsCallerSeesItFail) {
  // After 0.8 s the command is still waiting, so the progress window is the modal window;
  // Abbrechen has to end the shell and its background sleep.
  Fl::add_timeout(0.8, [](void*) {
    if (Fl_Window* progress = Fl::modal()) {
      ExpectCaptionsFit(*progress);
      DesktopDriver::ClickButton(*progress, "Abbrechen");
    }
  });
  int status = -1;
  const std::string output = carrovan::RunAndCapture(R"(sh -c "echo packing; sleep 600 & wait")",
                                                     true, false, true, &status);

  EXPECT_EQ(output, "packing\n");
  // The status counts as killed by SIGKILL, shell style: 128 + 9, which is 137.
  EXPECT_EQ(status, 128 + SIGKILL);
  EXPECT_FALSE(desktop().progress().shown());
}

TEST_F(DesktopFormsTest, ErrorsOfAUsersActionAreShownNotThrown) {
  auto seen =
      DesktopDriver::OnNextModal([](Fl_Window& box) { DesktopDriver::ClickButton(box, "OK"); });
  // RunUserEvent catches the thrown Error and shows its message in a box, which the armed act
  // closes with OK.
  desktop().RunUserEvent([] { throw Error(kInvalidArgument, "kaputt"); });
  ASSERT_TRUE(seen->opened);
  EXPECT_THAT(seen->boxes, ::testing::Contains(HasSubstr("kaputt")));
}

}  // namespace
}  // namespace qorv::platform::ui::desktop
