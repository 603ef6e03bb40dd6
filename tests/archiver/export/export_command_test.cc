// "Exportieren" clicked in the tool window inside this process, where the dialog's settings
// and the window's events can be watched.
#include "archiver/export/export_command.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "archiver/support/app_path.h"
#include "contract/com_object.h"
#include "host/objects/plugin_helper.h"
#include "host/objects/project.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "host/prefix/track_list.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/scripted_ui.h"
#include "platform/unique_fd.h"
#include "tests/host/host_test_support.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;

// Builds a full prefix with the example project and stores a path in the tool folder for the five
// tools named here. It opens the project in a PluginHelper handed to the plug-in through
// KeepQorvHelper, then loads and shows the main tool window against the scripted interface.
class ExportCommandTest : public host::testing::PrefixTest {
 protected:
  void SetUp() override {
    host::PrefixBuilder(host::BuiltPrograms()).Build();
    host::BuildExample();
    SetAppPath(host::kPluginFolder);
    for (std::string_view tool : {"bsdtar", "zip", "tr", "cat", "sed"}) {
      Store("Paths", tool, host::Join(host::kToolFolder, std::string(tool) + ".exe"));
    }
    com::ComPtr<host::PluginHelper> helper = com::MakeComObject<host::PluginHelper>();
    helper->OpenProject(host::ReadProject(host::ExampleProjectBase()));
    KeepQorvHelper(helper);
    ui::SetBackend(&ui_);
    window_->Load();
    window_->Show();
  }

  // Unloading every form, the main window included, lets the next test load it afresh.
  void TearDown() override {
    while (!ui::Forms().empty()) ui::Forms().front()->Unload();
    ui::SetBackend(nullptr);
  }

  static void Store(std::string_view section, std::string_view key, std::string_view value) {
    platform::profile::WriteString(section, key, value,
                                   host::Join(host::kPluginFolder, "Carrovan.ini"));
  }

  // Keeps only the recorded interactions of one kind, such as "save" or "msgbox".
  std::vector<ui::ScriptedUi::Record> Records(std::string_view kind) const {
    std::vector<ui::ScriptedUi::Record> found;
    for (const auto& record : ui_.records()) {
      if (record.kind == kind) found.push_back(record);
    }
    return found;
  }

  ui::ScriptedUi ui_;
  com::ComPtr<frmMain> window_ = frmMain::Instance();
};

TEST_F(ExportCommandTest, TheDialogOffersTheDisplayNameAndThePreferredFormat) {
  for (const auto& [format, filter_index] : {std::pair{"zip", 2}, std::pair{"bzip2", 1}}) {
    Store("Settings", "preferred_fileformat", format);
    window_->cmdExport.UserClick();
    const ui::ScriptedUi::Record dialog = Records("save").back();
    EXPECT_EQ(dialog.text, "QorvProject_Sommerfest 2026");
    EXPECT_EQ(dialog.filter_index, filter_index) << format;
    EXPECT_EQ(dialog.init_dir, "C:\\");
  }
}

TEST_F(ExportCommandTest, AClickWhileTheExportRunsStartsNothing) {
  ui_.QueueFileAnswer(R"(C:\users\Sommerfest.zip)");
  bool clicked_again = false;
  // The posted event can only run while the export itself lets the event loop run. The second
  // click inside it must open no second save dialog, and exactly one completion box follows.
  ui::PostEvent([&] {
    clicked_again = true;
    window_->cmdExport.UserClick();
  });
  window_->cmdExport.UserClick();
  EXPECT_TRUE(clicked_again) << "the host's messages ran while the project files were listed";
  EXPECT_EQ(Records("save").size(), 1u);
  ASSERT_EQ(Records("msgbox").size(), 1u);
  EXPECT_EQ(Records("msgbox").front().text, "Exportieren abgeschlossen");
}

TEST_F(ExportCommandTest, MusicTheArchiveLacksIsAWarningToAcknowledge) {
  // Deleting a song the project references makes the export warn once, with an OK box listing the
  // missing path, before the completion box.
  std::filesystem::remove(platform::winpath::ToHost(R"(C:\Musik\Finale.wav)"));
  ui_.QueueFileAnswer(R"(C:\users\Sommerfest.zip)");
  window_->cmdExport.UserClick();
  const std::vector<ui::ScriptedUi::Record> boxes = Records("msgbox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes.front().text,
            R"(Folgende Musikdateien sind nicht im Archiv: C:\Musik\Finale.wav)");
  EXPECT_EQ(boxes.front().title, "Musik fehlt");
  EXPECT_EQ(boxes.front().style, ui::kOkOnly | ui::kExclamation);
  EXPECT_EQ(boxes.back().text, "Exportieren abgeschlossen");
}

// A track list may name one file a hundred thousand times: its bytes are read once, and the
// archive holds it.
TEST_F(ExportCommandTest, AFileTheTrackListNamesAHundredThousandTimesIsCopiedOnce) {
  const std::string song = R"(C:\Musik\Oft.wav)";
  host::WriteBytes(song, "oft");
  // A track list with 100000 entries that all name the same song.
  host::WriteBytes(host::ExampleProjectBase() + ".TrackList",
                   host::EncodeTrackList(std::vector<host::Track>(100'000, {"Titel", song, 250})));
  // Non-blocking, so the read loop below ends once every queued open event has been read.
  const platform::UniqueFd opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_GE(inotify_add_watch(opens.get(), platform::winpath::ToHost(song).c_str(), IN_OPEN), 0);
  ui_.QueueFileAnswer(R"(C:\users\Sommerfest.zip)");

  window_->cmdExport.UserClick();

  int opened = 0;
  alignas(inotify_event) char events[64 * sizeof(inotify_event)];
  for (ssize_t got; (got = read(opens.get(), events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_OPEN) ++opened;
      // Each event is followed by len bytes of name, so the walk advances by the header size plus
      // len.
      at += sizeof(inotify_event) + event->len;
    }
  }
  // Exactly one open of the song means its bytes were read once for all 100000 entries.
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(Records("msgbox").size(), 1u);
  EXPECT_EQ(Records("msgbox").front().text, "Exportieren abgeschlossen");
}

}  // namespace
}  // namespace qorv::carrovan
