#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <string>

#include "host/gui/host_window.h"
#include "host/host_session.h"
#include "host/objects/project.h"
#include "host/prefix/host_layout.h"
#include "mediaremote/vidmoor_plugin.h"
#include "platform/winpath.h"
#include "tests/mediaremote/vidmoor_fixture.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"
#include "tests/platform/scratch_prefix.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace qorv::platform::ui::desktop {
namespace {

using DesktopMediaTest = DesktopTest<vidmoor::testing::VidmoorTest>;

constexpr int32_t kStart = 101;

TEST_F(DesktopMediaTest, TheMediaWindowIsDrawnAtItsLayoutAndPlayedWithTheMouse) {
  OpenProject({{"Media", "VidmoorPlugin", kStart, ""}});
  ASSERT_EQ(Init(), com::S_OK);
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
  ASSERT_TRUE(server.Accept());
  EXPECT_STREQ(WidgetNamed(window, "LabelDebug").label(), "Connected!");

  DesktopDriver::Click(WidgetNamed(window, "CheckActiv"));
  EXPECT_TRUE(window_->PluginActive());
  EXPECT_EQ(Dmx(kStart, 1), com::S_OK);
  EXPECT_NE(server.ReadAvailable(std::chrono::milliseconds(500)), "")
      << "a command reaches the server once the box is ticked";
  Screenshot(window, "VidmoorForm");

  DesktopDriver::Click(WidgetNamed(window, "CommandDisconnect"));
  EXPECT_TRUE(server.TakeClient().Closed());
}

// The desktop host's own window, on a prefix without plug-ins.
class DesktopHostTest : public DesktopTest<::testing::Test> {
 protected:
  qorv::testing::ScratchPrefix prefix_;
};

TEST_F(DesktopHostTest, TheFadersStartAtTheMediaDeviceAndSetTheirChannels) {
  std::filesystem::create_directories(platform::winpath::ToHost(std::string(host::kHostFolder)));
  host::HostSession session([](const std::string&) {});
  platform::ui::SetBackend(&desktop());
  host::gui::HostWindow window(session, desktop());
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
  EXPECT_STREQ(panel.fader(0).label(), "Kanal 101");
  EXPECT_STREQ(panel.fader(3).label(), "Kanal 104");
  ExpectCaptionsFit(window);

  // Below the value box, at the top of the track.
  DesktopDriver::ClickAt(panel.fader(2), panel.fader(2).w() / 2, 32);
  EXPECT_GT(session.helper().dmx().Value(kStart + 2), 200) << "the fader's top is full";
  EXPECT_EQ(session.helper().dmx().Value(kStart), 0);
  EXPECT_EQ(window.status(), "");
  Screenshot(window, "qorv-host");
}

}  // namespace
}  // namespace qorv::platform::ui::desktop
