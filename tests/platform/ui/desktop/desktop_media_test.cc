/*
 * Drives real desktop windows with simulated mouse and keyboard input and checks what they draw
 * and what reaches DMX, files or a loopback server. DesktopMediaTest combines the desktop fixture
 * with the plug-in fixture: it opens a plug-in form from a project and drives it. DesktopHostTest
 * runs the host window on a scratch prefix that has no plug-ins. The host tests install the
 * desktop as UI backend before building their window, and they let DesktopDriver::Settle or a
 * pumped event loop process pending events before checking results. Several steps save screenshots
 * of the state they have just checked.
 */
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "contract/import_backup_layout.h"
#include "host/dmx_in/dmx_input.h"
#include "host/gui/gui_command.h"
#include "host/gui/host_window.h"
#include "host/host_session.h"
#include "host/objects/project.h"
#include "host/prefix/host_layout.h"
#include "mediaremote/vidmoor_plugin.h"
#include "platform/files/winpath.h"
#include "platform/ui/event_loop.h"
#include "tests/host/dmx_in/ola_daemon.h"
#include "tests/mediaremote/vidmoor_fixture.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"
#include "tests/platform/scratch_prefix.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace qorv::platform::ui::desktop {
namespace {

using DesktopMediaTest = DesktopTest<vidmoor::testing::VidmoorTest>;

// DMX start address of the media device in both projects. The media form shows it in its command
// box as " 101", and the host panel starts its faders there, from Kanal 101.
constexpr int32_t kStart = 101;

TEST_F(DesktopMediaTest, TheMediaWindowIsDrawnAtItsLayoutAndPlayedWithTheMouse) {
  OpenProject({{"Media", "VidmoorPlugin", kStart, ""}});
  ASSERT_EQ(Init(), com::S_OK);
  // The lock on the plug-in's fixed port is taken before the loopback server binds that port. Both
  // stay alive to the end of the test, so the Connect and Disconnect clicks below reach a
  // listener.
  qorv::testing::PortLock port_lock(vidmoor::ServerPort);
  qorv::testing::LoopbackServer server(vidmoor::ServerPort);
  ASSERT_TRUE(server.listening());

  FormWindow& window = Shown(*window_.Get());
  ExpectDrawnAtLayout(window);
  ExpectCaptionsFit(window);
  EXPECT_STREQ(static_cast<Fl_Input&>(WidgetNamed(window, "TextCommand")).value(), " 101");

  DesktopDriver::Click(WidgetNamed(window, "TextServer"));
  DesktopDriver::Type("127.0.0.1");
  EXPECT_EQ(window_->TextServer.text(), "127.0.0.1");
  DesktopDriver::Click(WidgetNamed(window, "CommandConnect"));
  // Accept waits for the connection that the Connect click opened; the debug label is checked only
  // after that.
  ASSERT_TRUE(server.Accept());
  EXPECT_STREQ(WidgetNamed(window, "LabelDebug").label(), "Connected!");

  // Ticking the box makes the plug-in active. Only after that is a DMX value of 1 on the start
  // channel expected to produce a command, which the read below waits up to 500 ms for.
  DesktopDriver::Click(WidgetNamed(window, "CheckActiv"));
  EXPECT_TRUE(window_->PluginActive());
  EXPECT_EQ(Dmx(kStart, 1), com::S_OK);
  EXPECT_NE(server.ReadAvailable(std::chrono::milliseconds(500)), "")
      << "a command reaches the server once the box is ticked";
  Screenshot(window, "VidmoorForm");

  DesktopDriver::Click(WidgetNamed(window, "CommandDisconnect"));
  // The client the server accepted must read as closed once Disconnect is clicked.
  EXPECT_TRUE(server.TakeClient().Closed());
}

// The desktop host's own window, on a prefix without plug-ins.
class DesktopHostTest : public DesktopTest<::testing::Test> {
 protected:
  // Lives as long as the test, so the prefix is in place before any host folder is created or read
  // and while the session and window run.
  qorv::testing::ScratchPrefix prefix_;
};

TEST_F(DesktopHostTest, TheFadersStartAtTheMediaDeviceAndSetTheirChannels) {
  // The host folder is made before WriteProject places the Show project inside it.
  std::filesystem::create_directories(platform::winpath::ToHost(std::string(host::kHostFolder)));
  host::HostSession session([](const std::string&) {});
  // The backend is set before the window is built, so the window and its dialogs run on the
  // desktop that DesktopDriver drives.
  platform::ui::SetBackend(&desktop());
  host::gui::HostWindow window(session, desktop());
  // Two devices: a Spot at address 1 and the media device at kStart. The panel is expected to
  // start at the media device's address, not at the first device's.
  host::WriteProject(
      {.name = "Show",
       .base_filename = std::string(host::kHostFolder) + "\\Show",
       .background = {},
       .devices = {{"Spot", "Moving Head", 1, ""}, {"Media", "VidmoorPlugin", kStart, ""}}});
  window.OpenProject(std::string(host::kHostFolder) + "\\Show");
  window.show();
  DesktopDriver::Settle();

  host::gui::DmxPanel& panel = window.dmx_panel();
  EXPECT_EQ(panel.start_address(), kStart);
  // Fader 0 is channel 101 and fader 3 is channel 104, so the faders show consecutive channels
  // from the start address.
  EXPECT_STREQ(panel.fader(0).label(), "Kanal 101");
  EXPECT_STREQ(panel.fader(3).label(), "Kanal 104");
  ExpectCaptionsFit(window);

  // Below the value box, at the top of the track.
  DesktopDriver::ClickAt(panel.fader(2), panel.fader(2).w() / 2, 32);
  // Clicking near the top of fader 2 sets channel kStart + 2, that is 103, above 200. The start
  // channel stays 0, so only the clicked fader's channel moved.
  EXPECT_GT(session.helper().dmx().Value(kStart + 2), 200) << "the fader's top is full";
  EXPECT_EQ(session.helper().dmx().Value(kStart), 0);
  EXPECT_EQ(window.status(), "");
  Screenshot(window, "qorv-host");
}

// A backup as an import leaves it: the device it replaced kept under its full path, a new
// device it placed, both listed.
void WriteBackupOfAnImport() {
  using qorv::testing::ScratchPrefix;
  namespace backup = import_backup;
  // The two device files as the import left them: Spot.xml replaced an existing file, and Neu.xml
  // was added.
  const std::string spot = std::string(host::kDeviceFolder) + "\\Spot.xml";
  const std::string added = std::string(host::kDeviceFolder) + "\\Neu.xml";
  // The backup folder is named by a timestamp under the plug-in folder's Sicherung subfolder. The
  // take-back test expects the whole Sicherung folder to be gone afterwards.
  const std::filesystem::path folder =
      platform::winpath::ToHost(std::string(host::kPluginFolder) + "\\Sicherung\\20261213-141502");
  ScratchPrefix::Write(platform::winpath::ToHost(spot), "their spot");
  ScratchPrefix::Write(platform::winpath::ToHost(added), "their new device");
  // The replaced Spot.xml is kept under its full drive path inside the backup folder. This copy,
  // "own spot", is what the take-back is expected to restore.
  ScratchPrefix::Write(folder / "C/Program Files/Quorvane/Devices/Spot.xml", "own spot");
  // PlacedFileAt records the added file as it now is on disk. The assert guards the dereference of
  // placed further down.
  const std::optional<backup::PlacedFile> placed =
      backup::PlacedFileAt(platform::winpath::ToHost(added), added);
  ASSERT_TRUE(placed);
  // Inhalt.txt lists one replaced and one added file, matching the counts of 1 and 1 that the
  // take-back test expects in its outcome message.
  ScratchPrefix::Write(
      folder / "Inhalt.txt",
      backup::FormatContents({{backup::Change::kReplaced, spot}, {backup::Change::kAdded, added}}));
  // Angelegt.txt gets an empty first part and the placed file in the second.
  ScratchPrefix::Write(folder / "Angelegt.txt", backup::FormatMade({{}, {*placed}}));
}

// "Letzten Import zurücknehmen …" asks first: "Nein" changes nothing; "Ja" takes the import
// back and says what came of it.
TEST_F(DesktopHostTest, TheLastImportIsTakenBackAfterTheUserAgrees) {
  WriteBackupOfAnImport();
  host::HostSession session([](const std::string&) {});
  platform::ui::SetBackend(&desktop());
  host::gui::HostWindow window(session, desktop());
  window.show();
  DesktopDriver::Settle();
  ExpectCaptionsFit(window);
  const std::filesystem::path spot =
      platform::winpath::ToHost(std::string(host::kDeviceFolder) + "\\Spot.xml");

  // OnNextModal sets a handler for the next modal box and returns a record of what that box
  // showed. Declining with Nein must leave Spot.xml holding the imported text.
  auto declined =
      DesktopDriver::OnNextModal([](Fl_Window& box) { DesktopDriver::ClickButton(box, "Nein"); });
  DesktopDriver::Click(window.take_back_import_button());

  EXPECT_EQ(declined->title, "Letzten Import zurücknehmen");
  EXPECT_EQ(declined->buttons, (std::vector<std::string>{"Ja", "Nein"}));
  EXPECT_EQ(qorv::testing::ScratchPrefix::Read(spot), "their spot");

  std::shared_ptr<DesktopDriver::ModalSeen> outcome;
  // Answering Ja opens a second modal box with the outcome, so the handler for that box is
  // installed from inside the first one, before the click returns.
  auto agreed = DesktopDriver::OnNextModal([&](Fl_Window& box) {
    Screenshot(box, "take-back-question");
    DesktopDriver::ClickButton(box, "Ja");
    outcome = DesktopDriver::OnNextModal([](Fl_Window& shown) {
      Screenshot(shown, "take-back-outcome");
      DesktopDriver::ClickButton(shown, "OK");
    });
  });
  DesktopDriver::Click(window.take_back_import_button());

  EXPECT_TRUE(agreed->opened);
  // outcome is set only if the Ja handler ran, so it is checked for null before it is read.
  ASSERT_NE(outcome, nullptr);
  EXPECT_EQ(outcome->title, "Letzten Import zurücknehmen");
  EXPECT_THAT(outcome->boxes,
              ::testing::Contains("Der letzte Import ist zurückgenommen. Zurückgelegt: 1, "
                                  "entfernt: 1."));
  // After the take-back, the replaced file holds the backed-up text, the added file is gone and
  // the backup folder is removed.
  EXPECT_EQ(qorv::testing::ScratchPrefix::Read(spot), "own spot");
  EXPECT_FALSE(std::filesystem::exists(
      platform::winpath::ToHost(std::string(host::kDeviceFolder) + "\\Neu.xml")));
  EXPECT_FALSE(std::filesystem::exists(
      platform::winpath::ToHost(std::string(host::kPluginFolder) + "\\Sicherung")));
  EXPECT_EQ(window.status(), "");
  Screenshot(window, "qorv-host-take-back");
}

// Frames from OLA move the faders of their channels, across the border of two universes;
// each fader of an OLA channel shows the value the last frame brought. A fader moved by
// hand keeps its value until the desk changes that channel.
TEST_F(DesktopHostTest, ThePanelFollowsTheFramesFromOla) {
  // The daemon listens on a free loopback port; its log is printed if it did not start.
  host::testing::OlaDaemon daemon(host::testing::FreeLoopbackPort());
  ASSERT_TRUE(daemon.running()) << daemon.Log();
  std::filesystem::create_directories(platform::winpath::ToHost(std::string(host::kHostFolder)));
  host::HostSession session([](const std::string&) {});
  platform::ui::SetBackend(&desktop());
  host::gui::HostWindow window(session, desktop());
  // Universes 1 and 2 are both read from the same daemon. The two lambdas ignore the messages and
  // plug-in results the input reports.
  host::DmxInput input(
      session, {{1, daemon.port()}, {2, daemon.port()}}, [](const std::string&) {},
      [](const host::LoadedPlugin&, com::HRESULT) {});
  host::gui::DmxPanel& panel = window.dmx_panel();
  host::gui::ShowDmxInput(panel, input, session.helper().dmx().channels());
  // Starting at 511 puts the four faders on channels 511 and 512 of universe 1 and on channels 1
  // and 2 of universe 2. The last two are labelled Kanal 513 and 514.
  panel.set_start_address(511);
  window.show();
  DesktopDriver::Settle();
  // pump_until runs the event loop in 5 ms waits until the condition holds or 10 seconds pass,
  // then returns the condition's final value, so a success on the last pass still counts.
  const auto pump_until = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) DoEventsWaiting(5);
    return done();
  };
  ASSERT_TRUE(pump_until([&] { return input.registered(); }));
  // Before any frame has arrived, the OLA part of the label shows a dash.
  EXPECT_STREQ(panel.fader(0).label(), "Kanal 511\nOLA -");

  host::testing::OlaSender desk(daemon.port());
  ASSERT_TRUE(desk.Send(1, {{511, 30}, {512, 200}}));
  ASSERT_TRUE(desk.Send(2, {{1, 77}}));
  // The wait ends once the universe 2 frame shows on fader 2. The loop then expects universe 1's
  // values too, and fader 3 stays at 0 because no frame set channel 2 of universe 2.
  ASSERT_TRUE(pump_until([&] { return panel.fader(2).value() == 77; }));
  const char* labels[] = {"Kanal 511\nOLA 30", "Kanal 512\nOLA 200", "Kanal 513\nOLA 77",
                          "Kanal 514\nOLA 0"};
  const double values[] = {30, 200, 77, 0};
  for (int index = 0; index < host::gui::DmxPanel::kFaders; ++index) {
    EXPECT_STREQ(panel.fader(index).label(), labels[index]);
    EXPECT_EQ(panel.fader(index).value(), values[index]) << index;
    EXPECT_EQ(panel.fader(index).labelcolor(), FL_DARK_BLUE) << index;
  }

  // Below the value box, at the top of the track.
  DesktopDriver::ClickAt(panel.fader(0), panel.fader(0).w() / 2, 32);
  // The hand-set value of 511 is kept to show that a frame for 512 alone leaves it untouched,
  // while the label still shows the last OLA value, 30.
  const int32_t by_hand = session.helper().dmx().Value(511);
  EXPECT_GT(by_hand, 200) << "the fader's top is full";
  ASSERT_TRUE(desk.Send(1, {{512, 100}}));
  ASSERT_TRUE(pump_until([&] { return panel.fader(1).value() == 100; }));
  EXPECT_EQ(panel.fader(0).value(), by_hand) << "the desk did not change channel 511";
  EXPECT_STREQ(panel.fader(0).label(), "Kanal 511\nOLA 30");
  Screenshot(window, "qorv-host-dmx-in");
  // A frame that changes 511 to 31 replaces the hand-set value.
  ASSERT_TRUE(desk.Send(1, {{511, 31}}));
  EXPECT_TRUE(pump_until([&] { return panel.fader(0).value() == 31; }));
}

}  // namespace
}  // namespace qorv::platform::ui::desktop
