// The plug-in against a real server on 127.0.0.1:12679, driven through its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "platform/ui/event_loop.h"
#include "platform/unique_fd.h"
#include "tests/mediaremote/vidmoor_fixture.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"

namespace qorv::vidmoor {
namespace {

using qorv::testing::LoopbackServer;
using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace ui = platform::ui;

constexpr int32_t kStart = 101;

class MediaProtocolTest : public testing::VidmoorTest {
 protected:
  MediaProtocolTest() {
    OpenProject({{"Media", "VidmoorPlugin", kStart, ""}});
    EXPECT_EQ(Init(), com::S_OK);
    window_->Show();
  }

  void ClickConnect(const std::string& server) {
    window_->TextServer.set_text(server);
    window_->CommandConnect.UserClick();
  }

  // Connects through the window and takes the connection on the server's side.
  void ConnectToServer() {
    ASSERT_TRUE(server_.listening());
    ClickConnect("127.0.0.1");
    ASSERT_EQ(window_->LabelDebug.text(), "Connected!");
    ASSERT_TRUE(server_.Accept());
    statuses_.clear();
  }

  // Reads as many bytes as `expected` holds, so a short stream shows as a difference.
  void ExpectReceived(const std::string& expected) {
    EXPECT_EQ(server_.Read(expected.size()), expected);
  }

  // Runs the host's idle time until the status line reads `text`.
  bool WaitForStatus(const std::string& text, seconds timeout = seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (window_->LabelDebug.text() != text) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ui::RunFor(5);
    }
    return true;
  }

  qorv::testing::PortLock port_lock_{ServerPort};
  LoopbackServer server_{ServerPort};
};

TEST_F(MediaProtocolTest, ConnectShowsConnectingThenConnected) {
  ClickConnect("127.0.0.1");
  EXPECT_THAT(statuses_, ElementsAre("Connecting", "Connected!"));
  EXPECT_TRUE(server_.Accept());
}

TEST_F(MediaProtocolTest, AHostNameConnectsToo) {
  ClickConnect("localhost");
  EXPECT_THAT(statuses_, ElementsAre("Connecting", "Connected!"));
  EXPECT_TRUE(server_.Accept());
}

TEST_F(MediaProtocolTest, BackToBackCommandsReachTheServerAsExactBytes) {
  ConnectToServer();
  Activate();
  ASSERT_EQ(Dmx(kStart + 1, 7), com::S_OK);
  ASSERT_EQ(Dmx(kStart, 35), com::S_OK);
  ASSERT_EQ(Dmx(kStart, 52), com::S_OK);
  ASSERT_EQ(Dmx(kStart, 69), com::S_OK);
  ExpectReceived("load  7|play|stop|");
  EXPECT_THAT(statuses_, ElementsAre("Sending: load  7|", "Sending: play|", "Sending: stop|"));
}

TEST_F(MediaProtocolTest, OnlyAChangedCommandValueSendsAndZeroSelectsNothing) {
  ConnectToServer();
  Activate();
  for (const int32_t value : {52, 52, 60, 0, 0, 60, 255}) {
    ASSERT_EQ(Dmx(kStart, value), com::S_OK);
  }
  ExpectReceived("play|play|play|clr|");
  EXPECT_EQ(server_.ReadAvailable(), "");
}

TEST_F(MediaProtocolTest, AValueOutsideTheBandsSendsNothing) {
  ConnectToServer();
  Activate();
  for (const int32_t value : {256, -1, 1000}) {
    ASSERT_EQ(Message(com::kMessageDmxChange, kStart, value), com::S_OK);
  }
  EXPECT_EQ(plugin_->LastCommandValue(), 1000);
  EXPECT_EQ(server_.ReadAvailable(), "");
  EXPECT_THAT(statuses_, IsEmpty());
}

TEST_F(MediaProtocolTest, PluginAktivGatesTheCommandChannelButNotSeeks) {
  ConnectToServer();
  ASSERT_EQ(Dmx(kStart, 52), com::S_OK);
  EXPECT_EQ(server_.ReadAvailable(), "");
  Activate();
  EXPECT_EQ(server_.ReadAvailable(), "");  // ticking alone sends nothing
  window_->CheckActiv.set_value(platform::ui::kUnchecked);

  ASSERT_EQ(Dmx(kStart, 128), com::S_OK);  // into the seek band, not acted on
  ASSERT_EQ(Dmx(kStart + 2, 128), com::S_OK);
  ASSERT_EQ(Dmx(kStart + 3, 0), com::S_OK);  // same position: sent again
  ASSERT_EQ(Dmx(kStart + 2, 0), com::S_OK);
  ExpectReceived("seek  5000|seek  5000|seek  0|");

  window_->CheckActiv.set_value(2);  // greyed counts as ticked
  ASSERT_EQ(Dmx(kStart, 69), com::S_OK);
  ExpectReceived("stop|");
}

TEST_F(MediaProtocolTest, ASeekPositionSetOutsideTheSeekBandGoesOutWithTheSeekCommand) {
  ConnectToServer();
  Activate();
  ASSERT_EQ(Dmx(kStart + 2, 1), com::S_OK);
  ASSERT_EQ(Dmx(kStart + 3, 0), com::S_OK);
  ASSERT_EQ(Dmx(kStart + 1, 8), com::S_OK);
  EXPECT_EQ(server_.ReadAvailable(), "");
  ASSERT_EQ(Dmx(kStart, 120), com::S_OK);
  ASSERT_EQ(Dmx(kStart, 154), com::S_OK);
  ExpectReceived("seek  39|fade  0|");
}

TEST_F(MediaProtocolTest, ACommandWhileConnectingIsLostNotDelayed) {
  Activate();
  // Runs in the pass right after the connect starts; a name needs resolving first, so the
  // socket cannot be connected yet.
  ui::PostEvent([this] { EXPECT_EQ(Dmx(kStart, 52), com::S_OK); });
  ClickConnect("localhost");
  ASSERT_EQ(window_->LabelDebug.text(), "Connected!");
  ASSERT_TRUE(server_.Accept());
  EXPECT_EQ(plugin_->LastCommandValue(), 52);
  ASSERT_EQ(Dmx(kStart, 69), com::S_OK);
  ExpectReceived("stop|");
  EXPECT_EQ(server_.ReadAvailable(), "");
}

TEST_F(MediaProtocolTest, ReconnectingClosesTheOldConnectionFirst) {
  ConnectToServer();
  LoopbackServer::Connection old = server_.TakeClient();
  ClickConnect("127.0.0.1");
  EXPECT_THAT(statuses_, ElementsAre("Disconnected", "Connecting", "Connected!"));
  EXPECT_TRUE(old.Closed());
  ASSERT_TRUE(server_.Accept());
  Activate();
  ASSERT_EQ(Dmx(kStart, 205), com::S_OK);
  ExpectReceived("next|");
}

TEST_F(MediaProtocolTest, TrennenClosesAndDropsLaterCommands) {
  ConnectToServer();
  Activate();
  window_->CommandDisconnect.UserClick();
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
  EXPECT_TRUE(server_.TakeClient().Closed());
  ASSERT_EQ(Dmx(kStart, 52), com::S_OK);
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
}

TEST_F(MediaProtocolTest, AServerThatClosesShowsDisconnectedAndLaterCommandsAreDropped) {
  ConnectToServer();
  Activate();
  server_.CloseClient();
  EXPECT_TRUE(WaitForStatus("Disconnected"));
  ASSERT_EQ(Dmx(kStart, 52), com::S_OK);
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
}

// The server's end arrives while the command is handed over: the socket takes it, the
// pass of the event loop after it sees the end, and the status line keeps saying so.
TEST_F(MediaProtocolTest, AServerThatClosesDuringASendLeavesDisconnectedShowing) {
  ConnectToServer();
  Activate();
  server_.CloseClient();
  ASSERT_EQ(Dmx(kStart, 52), com::S_OK);
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
  EXPECT_EQ(window_->LabelDebug.text(), "Disconnected");
}

TEST_F(MediaProtocolTest, AnEmptyOrMalformedAddressFailsToConnect) {
  for (const std::string address : {"", "   ", "no such host!", "127.0.0.1:12679"}) {
    SCOPED_TRACE("address \"" + address + "\"");
    window_->CommandDisconnect.UserClick();
    statuses_.clear();
    ClickConnect(address);
    EXPECT_THAT(statuses_, ElementsAre("Connecting", "Failed To Connect"));
  }
  // A failed socket is not closed: connecting again closes it first.
  statuses_.clear();
  ClickConnect("127.0.0.1");
  EXPECT_THAT(statuses_, ElementsAre("Disconnected", "Connecting", "Connected!"));
}

TEST_F(MediaProtocolTest, ARefusedConnectionFailsAtOnce) {
  server_.Stop();
  const auto started = std::chrono::steady_clock::now();
  ClickConnect("127.0.0.1");
  EXPECT_THAT(statuses_, ElementsAre("Connecting", "Failed To Connect"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(1));
}

// A server that stops reading: commands queue up to the bound without ever blocking the
// host, later ones are dropped like commands while not connected, and every command that
// was taken arrives whole once the server reads again.
TEST_F(MediaProtocolTest, CommandsForAServerThatNeverReadsQueueUpToABoundThenDrop) {
  server_.Stop();  // frees the port for a server that buffers little
  server_ = LoopbackServer(ServerPort, 4096);
  ConnectToServer();
  Activate();
  ASSERT_EQ(Message(com::kMessageDmxChange, kStart + 1, 2147483647), com::S_OK);
  const std::string command = "fadeval  2147483647|";
  const platform::winsock::TcpClient& socket = window_->wskMain;
  size_t sent = 0;
  int32_t value = 171;
  while (socket.queued_bytes() + command.size() <= platform::winsock::kSendQueueLimit &&
         sent < 1'000'000) {
    value = value == 171 ? 172 : 171;
    ASSERT_EQ(Message(com::kMessageDmxChange, kStart, value), com::S_OK);
    ++sent;
  }
  window_->LabelDebug.set_text("full");
  const size_t queued = socket.queued_bytes();
  ASSERT_EQ(Message(com::kMessageDmxChange, kStart, value == 171 ? 172 : 171), com::S_OK);
  EXPECT_EQ(window_->LabelDebug.text(), "full");
  EXPECT_EQ(socket.queued_bytes(), queued);

  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (received.size() < sent * command.size() && std::chrono::steady_clock::now() < deadline) {
    received += server_.Read(sent * command.size() - received.size(), milliseconds(5));
    ui::DoEvents();
  }
  ASSERT_EQ(received.size(), sent * command.size());
  for (size_t at = 0; at < received.size(); at += command.size()) {
    ASSERT_EQ(received.compare(at, command.size(), command), 0) << "at byte " << at;
  }
}

// A server whose queue of unaccepted connections is full lets a new connection wait.
class SlowServerTest : public testing::VidmoorTest {
 protected:
  qorv::testing::PortLock port_lock_{ServerPort};
  LoopbackServer server_{ServerPort, 0, /*backlog=*/0};
};

// The wait ends after about five seconds; when the server takes the connection later, the
// status line says so.
TEST_F(SlowServerTest, TheConnectWaitIsBoundedAndALateConnectionIsShown) {
  ASSERT_TRUE(server_.listening());
  const LoopbackServer::Connection filler = LoopbackServer::ConnectTo(ServerPort);
  ASSERT_TRUE(filler.fd.valid());
  ASSERT_EQ(Init(), com::S_OK);
  window_->Show();
  window_->TextServer.set_text("127.0.0.1");

  const auto started = std::chrono::steady_clock::now();
  window_->CommandConnect.UserClick();
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_THAT(statuses_, ElementsAre("Connecting", "Failed To Connect"));
  EXPECT_GE(waited, seconds(4));
  EXPECT_LT(waited, seconds(6));

  ASSERT_TRUE(server_.Accept());  // makes room; the client's next try gets through
  const auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (window_->LabelDebug.text() != "Connected!" &&
         std::chrono::steady_clock::now() < deadline) {
    ui::RunFor(10);
  }
  EXPECT_THAT(statuses_, ElementsAre("Connecting", "Failed To Connect", "Connected!"));
  Activate();
  SetStartAddress("1");
  ASSERT_EQ(Dmx(1, 52), com::S_OK);
  ASSERT_TRUE(server_.Accept());
  EXPECT_EQ(server_.Read(5), "play|");
}

}  // namespace
}  // namespace qorv::vidmoor
