#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/gui/host_window.h"
#include "host/host_session.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "mediaremote/vidmoor_plugin.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/ui/form.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using platform::ui::desktop::DesktopTest;
using platform::ui::desktop::FormWindow;
using qorv::testing::DesktopDriver;
using ::testing::ElementsAre;
using ModalSeen = DesktopDriver::ModalSeen;

constexpr const char* kArchive = R"(C:\Sommerfest.tar.bz2)";
constexpr const char* kZipArchive = R"(C:\Sommerfest.zip)";
constexpr const char* kCancelledArchive = R"(C:\Abgebrochen.tar.bz2)";
constexpr const char* kMusicFolder = R"(C:\Musik-Import)";
constexpr const char* kZipMusicFolder = R"(C:\Musik-Zip)";
constexpr int kCarrovanLine = 1;  // the plug-ins are listed by name
constexpr int kVidmoorLine = 2;

std::string SettingsFile() { return std::string(kPluginFolder) + "\\Carrovan.ini"; }

constexpr const char* kProgressTitle = "Bitte warten";

// One modal window the user meets next: the title expected and what the user does there.
struct Step {
  std::string title;
  std::function<void(Fl_Window&)> act;
};

// The modal windows that open next, one step each, in order: what each showed lands in
// `seen` as it opens. A progress window that comes and goes while a step waits for another
// window is passed over: it stays only while a tool runs.
struct ModalChain {
  std::vector<Step> steps;
  std::vector<std::shared_ptr<ModalSeen>> seen;
};

// Long enough for an export or an import to reach its next box on a busy machine.
constexpr double kModalWaitSeconds = 60;

void AwaitStep(const std::shared_ptr<ModalChain>& chain, size_t index) {
  chain->seen[index] = DesktopDriver::OnNextModal(
      [chain, index](Fl_Window& window) {
        const Step& step = chain->steps[index];
        if (step.title != kProgressTitle && window.label() == std::string(kProgressTitle)) {
          AwaitStep(chain, index);
          return;
        }
        step.act(window);
        // Only now: until the act has closed it, the window would pass for the next one.
        if (index + 1 < chain->steps.size()) AwaitStep(chain, index + 1);
      },
      kModalWaitSeconds);
}

std::shared_ptr<ModalChain> AnswerModals(std::vector<Step> steps) {
  auto chain = std::make_shared<ModalChain>();
  chain->seen.resize(steps.size(), std::make_shared<ModalSeen>());
  chain->steps = std::move(steps);
  AwaitStep(chain, 0);
  return chain;
}

// What the step's window showed; nothing when it never opened.
const ModalSeen& Seen(const ModalChain& chain, size_t index) { return *chain.seen.at(index); }

std::function<void(Fl_Window&)> Press(const std::string& caption) {
  return [caption](Fl_Window& box) { DesktopDriver::ClickButton(box, caption); };
}

std::function<void(Fl_Window&)> TypeAndEnter(const std::string& text) {
  return [text](Fl_Window&) { DesktopDriver::Type(text + "\n"); };
}

template <typename Widget>
Widget* FirstOf(Fl_Group& group) {
  Widget* found = nullptr;
  platform::ui::desktop::EachChild(group, [&](Fl_Widget& widget) {
    if (!found) found = dynamic_cast<Widget*>(&widget);
  });
  return found;
}

platform::ui::Form* FormNamed(std::string_view name) {
  for (platform::ui::Form* form : platform::ui::Forms()) {
    if (form->name() == name) return form;
  }
  return nullptr;
}

// A project file that bzip2 cannot shrink, so packing it lasts a while.
void AddIncompressibleProjectFile() {
  std::mt19937_64 random(7);
  std::string content(16u << 20, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  WriteBytes(ExampleProjectBase() + ".video", content);
}

// Whether a window shows over the middle of another, all of it on the screen (centred as
// far as the screen allows).
bool OverTheMiddleOf(const Fl_Window& window, const Fl_Window& owner) {
  const int middle_x = owner.x() + owner.w() / 2;
  const int middle_y = owner.y() + owner.h() / 2;
  const bool on_screen = window.x() >= 0 && window.y() >= 0 && window.x() + window.w() <= Fl::w() &&
                         window.y() + window.h() <= Fl::h();
  const int dx = window.x() + window.w() / 2 - middle_x;
  const int dy = window.y() + window.h() / 2 - middle_y;
  // Where centring would leave the screen, the window stops at the room its frame needs.
  const bool centred_x = std::abs(dx) <= 1 || window.x() <= 1;
  const bool centred_y = std::abs(dy) <= 1 || window.y() <= 20;
  return on_screen && centred_x && centred_y && window.x() <= middle_x &&
         middle_x < window.x() + window.w() && window.y() <= middle_y &&
         middle_y < window.y() + window.h();
}

// A person at the desktop host on the example installation, with the archiver set up as
// its settings dialogs leave it: the host's window, the plug-ins' windows, the boxes and
// dialogs, reached by pointer and keyboard only.
class DesktopWalkthroughTest : public DesktopTest<PrefixTest> {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work()).status, 0);
    SetUpArchiver();
    MakeFolder(kMusicFolder);
    MakeFolder(kZipMusicFolder);
    session_.emplace([](const std::string&) {});
    platform::ui::SetBackend(&desktop());
    window_.emplace(*session_, desktop(), term_errors_);
    window_->LoadInstalledPlugins();
    window_->show();
    DesktopDriver::Settle();
  }

  void TearDown() override {
    window_.reset();
    DesktopTest::TearDown();
    session_.reset();
  }

  static void SetUpArchiver() {
    const std::string tools = std::string(kToolFolder) + "\\";
    const std::vector<std::tuple<const char*, const char*, std::string>> settings = {
        {"Settings", "preferred_fileformat", "bzip2"},
        {"Settings", "export_music", "1"},
        {"Settings", "ask_where_save_music", "1"},
        {"Paths", "bsdtar", tools + "bsdtar.exe"},
        {"Paths", "zip", tools + "zip.exe"},
        {"Paths", "unzip", tools + "unzip.exe"},
        {"Paths", "tr", tools + "tr.exe"},
        {"Paths", "cat", tools + "cat.exe"},
        {"Paths", "sed", tools + "sed.exe"}};
    for (const auto& [section, key, value] : settings) {
      platform::profile::WriteString(section, key, value, SettingsFile());
    }
  }

  platform::ui::Form& WindowOfPlugin(const std::string& name) {
    auto* form =
        dynamic_cast<platform::ui::Form*>(session_->Plugin(name).DescribedWindow("test").Get());
    EXPECT_NE(form, nullptr) << name;
    return *form;
  }

  // The plug-in's window, opened by choosing it in the list and "Fenster öffnen".
  FormWindow* OpenPluginWindow(int line, const std::string& name) {
    DesktopDriver::ClickLine(window_->plugin_list(), line);
    EXPECT_STREQ(window_->plugin_list().text(window_->plugin_list().value()), name.c_str());
    DesktopDriver::Click(window_->open_window_button());
    FormWindow* shown = desktop().WindowOf(WindowOfPlugin(name));
    EXPECT_TRUE(shown != nullptr && shown->shown()) << name << " opens on \"Fenster öffnen\"";
    EXPECT_EQ(window_->status(), "");
    return shown != nullptr && shown->shown() ? shown : nullptr;
  }

  // "Exportieren", the archive's name typed into the save dialog, the completion box
  // confirmed; `kind` tells the screenshots apart.
  void ExportByHand(FormWindow& carrovan, const std::string& archive, const std::string& kind) {
    SCOPED_TRACE(kind);
    bool box_centred = false;
    const auto exported = AnswerModals({
        {"Zielort wählen",
         [&](Fl_Window& dialog) {
           Screenshot(dialog, "walk-save-dialog-" + kind);
           DesktopDriver::Type(archive + "\n");
         }},
        {"fertig",
         [&](Fl_Window& box) {
           box_centred = OverTheMiddleOf(box, carrovan);
           Screenshot(box, "walk-export-done-" + kind);
           DesktopDriver::PressKey(FL_Enter);
         }},
    });
    DesktopDriver::Click(WidgetNamed(carrovan, "cmdExport"));
    ASSERT_TRUE(Seen(*exported, 0).opened);
    EXPECT_EQ(Seen(*exported, 0).title, "Zielort wählen");
    EXPECT_EQ(Seen(*exported, 1).title, "fertig");
    EXPECT_THAT(Seen(*exported, 1).boxes, ::testing::Contains("Exportieren abgeschlossen"));
    EXPECT_TRUE(box_centred) << "a message box opens over the window it belongs to";
    ASSERT_TRUE(fs::exists(platform::winpath::ToHost(archive)));
  }

  // "Importieren", the archive chosen by name, the music folder picked from the list, the
  // completion box; the tracks land in that folder.
  void ImportByHand(FormWindow& carrovan, const std::string& archive,
                    const std::string& music_folder, const std::string& kind) {
    SCOPED_TRACE(kind);
    const std::string folder_name = platform::winpath::ToHost(music_folder).filename().string();
    const auto imported = AnswerModals({
        {"Öffnen", TypeAndEnter(archive)},
        {"Ordner suchen",
         [&](Fl_Window& browser) {
           DesktopDriver::Settle();  // mapped where the open dialog just was: let it be drawn
           Screenshot(browser, "walk-folder-browser-" + kind);
           Fl_Browser& folders = *FirstOf<Fl_Browser>(browser);
           for (int line = 1; line <= folders.size(); ++line) {
             if (!std::string(folders.text(line)).ends_with(folder_name)) continue;
             DesktopDriver::ClickLine(folders, line);
             EXPECT_EQ(folders.value(), line) << "the click picks the music folder";
           }
           DesktopDriver::ClickButton(browser, "OK");
         }},
        {"Fertig", Press("OK")},
    });
    DesktopDriver::Click(WidgetNamed(carrovan, "cmdImport"));
    ASSERT_TRUE(Seen(*imported, 0).opened);
    EXPECT_EQ(Seen(*imported, 0).title, "Öffnen") << "Windows' own title when the caller sets none";
    EXPECT_EQ(Seen(*imported, 1).title, "Ordner suchen");
    EXPECT_EQ(Seen(*imported, 2).title, "Fertig");
    EXPECT_THAT(Seen(*imported, 2).boxes,
                ::testing::Contains("Importieren abgeschlossen, bitte Quorvane neustarten"));
    // The moves run as detached commands, as on Windows: their files arrive soon after.
    for (const char* track : {"Einlass.wav", "Walzer.wav", "Finale.wav"}) {
      const fs::path file = platform::winpath::ToHost(music_folder + "\\" + track);
      for (int wait = 0; wait < 100 && !fs::exists(file); ++wait) DesktopDriver::Settle();
      EXPECT_TRUE(fs::exists(file)) << track << " lands in the picked folder";
    }
  }

  // Escape over the window changes nothing: it stays, and so does what the user entered.
  static void PressEscapeOver(Fl_Window& window) {
    // Into the window, at a corner no control of ours reaches.
    DesktopDriver::ClickAt(window, window.w() - 2, window.h() - 2);
    DesktopDriver::PressKey(FL_Escape);
    EXPECT_TRUE(window.shown()) << window.label();
  }

  std::ostringstream term_errors_;
  std::optional<HostSession> session_;
  std::optional<gui::HostWindow> window_;
};

TEST_F(DesktopWalkthroughTest, EveryWindowIsReachedFromTheHostsOwnControls) {
  // Projekt öffnen …: the name typed into the open dialog, Enter.
  const auto project_dialog =
      AnswerModals({{"Projekt öffnen", TypeAndEnter(ExampleProjectBase() + ".stg")}});
  DesktopDriver::Click(window_->open_project_button());
  ASSERT_TRUE(Seen(*project_dialog, 0).opened);
  EXPECT_EQ(Seen(*project_dialog, 0).title, "Projekt öffnen");
  ASSERT_EQ(session_->helper().project().base_filename, ExampleProjectBase());

  // Carrovan: open its window, export to a typed name, confirm the box.
  FormWindow* carrovan = OpenPluginWindow(kCarrovanLine, "Carrovan");
  ASSERT_NE(carrovan, nullptr);
  EXPECT_LT(carrovan->x(), 60) << "the first form opens near the screen's top-left corner";
  EXPECT_LT(carrovan->y(), 60);
  ExportByHand(*carrovan, kArchive, "tar");
  if (HasFatalFailure()) return;

  // Closed with its title bar's close button, it opens again from the host.
  Screenshot(*carrovan, "walk-frmMain");
  DesktopDriver::CloseFromTitleBar(*carrovan);
  EXPECT_EQ(desktop().WindowOf(WindowOfPlugin("Carrovan")), nullptr) << "closing unloads it";
  carrovan = OpenPluginWindow(kCarrovanLine, "Carrovan");
  ASSERT_NE(carrovan, nullptr) << "\"Fenster öffnen\" opens a closed window again";

  ImportByHand(*carrovan, kArchive, kMusicFolder, "tar");

  // A long export: the host says what holds it; Escape in the progress window gives up as
  // its "Abbrechen" does, and the box says so.
  AddIncompressibleProjectFile();
  std::string status_while_running;
  bool progress_centred = false;
  bool cancel_taken = false;
  const auto cancelled = AnswerModals({
      {"Zielort wählen", TypeAndEnter(kCancelledArchive)},
      {kProgressTitle,
       [&](Fl_Window& progress) {
         status_while_running = window_->status();
         progress_centred = OverTheMiddleOf(progress, *carrovan);
         DesktopDriver::Settle();  // its first drawing waits for the X server's expose
         Screenshot(progress, "walk-progress");
         Screenshot(*window_, "walk-host-while-exporting");
         DesktopDriver::PressKey(FL_Escape);
         cancel_taken = !FirstOf<Fl_Button>(progress)->active();
       }},
      {"Carrovan",
       [](Fl_Window& box) {
         Screenshot(box, "walk-export-cancelled");
         DesktopDriver::ClickButton(box, "OK");
       }},
  });
  DesktopDriver::Click(WidgetNamed(*carrovan, "cmdExport"));
  ASSERT_TRUE(Seen(*cancelled, 1).opened) << "the progress window shows while bsdtar packs";
  EXPECT_EQ(Seen(*cancelled, 1).title, kProgressTitle);
  EXPECT_EQ(status_while_running, "Carrovan: Export läuft …");
  EXPECT_TRUE(progress_centred);
  EXPECT_TRUE(cancel_taken) << "its \"Abbrechen\" shows the cancel as taken";
  EXPECT_EQ(Seen(*cancelled, 2).title, "Carrovan");
  EXPECT_THAT(Seen(*cancelled, 2).boxes, ElementsAre("i", "Der Export wurde abgebrochen."));
  EXPECT_EQ(window_->status(), "") << "the run has ended";
  EXPECT_FALSE(fs::exists(platform::winpath::ToHost(kCancelledArchive)));
  EXPECT_FALSE(fs::exists(platform::winpath::ToHost(R"(C:\windows\temp\qorv_carrovan)")));

  // The settings dialog with an unsaved change, and the tool paths from its menu: Escape
  // closes neither and keeps the change; nothing is written.
  const std::string settings_before = ReadWindowsFile(SettingsFile());
  DesktopDriver::Click(window_->configure_button());
  platform::ui::Form& settings = *FormNamed("frmConfig");
  FormWindow& settings_window = *desktop().WindowOf(settings);
  DesktopDriver::Click(WidgetNamed(settings_window, "optZip"));
  PressEscapeOver(settings_window);
  Screenshot(settings_window, "walk-frmConfig");
  EXPECT_TRUE(settings.loaded());
  EXPECT_EQ(settings.FindControl("optZip")->value(), platform::ui::kChecked);
  Fl_Menu_Bar& bar = *settings_window.menu_bar();
  DesktopDriver::ClickScreenLater(settings_window.x_root() + 20,
                                  settings_window.y_root() + bar.h() + 10);
  DesktopDriver::ClickAt(bar, 20, bar.h() / 2);
  DesktopDriver::Settle();
  platform::ui::Form* paths = FormNamed("frmPath");
  ASSERT_TRUE(paths != nullptr && paths->visible()) << "Einstellungen/Pfade";
  FormWindow& paths_window = *desktop().WindowOf(*paths);
  PressEscapeOver(paths_window);
  EXPECT_TRUE(paths->loaded());
  Screenshot(paths_window, "walk-frmPath");
  PressEscapeOver(*carrovan);
  EXPECT_EQ(ReadWindowsFile(SettingsFile()), settings_before);

  // The change kept after all: "Schliessen" asks, "Ja" saves; the next round trip is a zip.
  DesktopDriver::Click(WidgetNamed(paths_window, "cmdClose"));
  EXPECT_FALSE(paths->loaded()) << "unchanged, it closes without asking";
  const auto asked = AnswerModals({{"Änderungen speichern?", Press("Ja")}});
  DesktopDriver::Click(WidgetNamed(settings_window, "cmdClose"));
  EXPECT_TRUE(Seen(*asked, 0).opened);
  EXPECT_FALSE(settings.loaded());
  EXPECT_EQ(
      platform::profile::GetString("Settings", "preferred_fileformat", "", 64, SettingsFile()),
      "zip");
  // The host's window now stands over Carrovan's: "Fenster öffnen" brings it to the front.
  carrovan = OpenPluginWindow(kCarrovanLine, "Carrovan");
  ASSERT_NE(carrovan, nullptr);
  ExportByHand(*carrovan, kZipArchive, "zip");
  if (HasFatalFailure()) return;
  EXPECT_EQ(ReadWindowsFile(kZipArchive).substr(0, 4), std::string("PK\3\4"));
  ImportByHand(*carrovan, kZipArchive, kZipMusicFolder, "zip");
  DesktopDriver::CloseFromTitleBar(*carrovan);  // done with it; it covers the host's list

  // The media remote: the server typed in, connected, switched active, played from the
  // fader boxes and keys.
  qorv::testing::PortLock port_lock(vidmoor::ServerPort);
  qorv::testing::LoopbackServer server(vidmoor::ServerPort);
  ASSERT_TRUE(server.listening());
  FormWindow* media = OpenPluginWindow(kVidmoorLine, "VidmoorPlugin");
  ASSERT_NE(media, nullptr);
  DesktopDriver::Click(WidgetNamed(*media, "TextServer"));
  DesktopDriver::Type("127.0.0.1");
  DesktopDriver::Click(WidgetNamed(*media, "CommandConnect"));
  ASSERT_TRUE(server.Accept());
  DesktopDriver::Click(WidgetNamed(*media, "CheckActiv"));
  PressEscapeOver(*media);
  Screenshot(*media, "walk-VidmoorForm");

  gui::DmxPanel& panel = window_->dmx_panel();
  const int32_t command_channel = panel.start_address();
  const auto value_of = [&](int32_t channel) { return session_->helper().dmx().Value(channel); };
  // The parameter first: a command then takes it along.
  Fl_Input& parameter_box = panel.fader(1).value_box();
  for (const int32_t edge : {255, 0, 3}) {  // the ends of the range are values too
    DesktopDriver::DoubleClickAt(parameter_box, 8, parameter_box.h() / 2);
    DesktopDriver::Type(std::to_string(edge) + (edge == 3 ? "\t" : "\n"));  // Tab: to the track
    EXPECT_EQ(value_of(command_channel + 1), edge);
  }
  DesktopDriver::PressKey(FL_Up);
  DesktopDriver::PressKey(FL_Page_Up);
  EXPECT_EQ(value_of(command_channel + 1), 14) << "Up adds 1, Page Up 10";
  DesktopDriver::PressKey(FL_Page_Down);
  DesktopDriver::PressKey(FL_Down);
  EXPECT_EQ(value_of(command_channel + 1), 3);
  EXPECT_STREQ(panel.fader(1).value_box().value(), "3");

  DesktopDriver::Click(panel.fader(0).value_box());
  DesktopDriver::Type("40\n");
  EXPECT_EQ(value_of(command_channel), 40);
  EXPECT_NE(server.ReadAvailable(std::chrono::milliseconds(500)), "")
      << "a typed command value reaches the server";
  // A double click selects the value, which the typing replaces ("\b" erases it).
  for (const char* refused : {"256", "-1", "4x", "0x10", "\b"}) {
    SCOPED_TRACE(refused);
    DesktopDriver::DoubleClickAt(panel.fader(0).value_box(), 8, panel.fader(0).value_box().h() / 2);
    DesktopDriver::Type(std::string(refused) + "\n");
    EXPECT_EQ(value_of(command_channel), 40) << "refused without a change";
    EXPECT_STREQ(panel.fader(0).value_box().value(), "40");
  }
  EXPECT_EQ(server.ReadAvailable(std::chrono::milliseconds(200)), "") << "nothing more was sent";
  PressEscapeOver(*window_);
  Screenshot(*window_, "walk-qorv-host");

  // Closing the host ends every plug-in: the media remote's Term closes its connection.
  DesktopDriver::CloseFromTitleBar(*window_);
  EXPECT_FALSE(window_->shown());
  EXPECT_TRUE(server.TakeClient().Closed()) << "Term ended the server connection";
  EXPECT_EQ(term_errors_.str(), "");
}

}  // namespace
}  // namespace qorv::host::testing
