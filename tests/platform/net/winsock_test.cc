/*
 * Tests an asynchronous TCP client against a loopback server by pumping the UI event loop to drive
 * its connect, error and close callbacks. The fixture appends a tag for each callback to one
 * string, so the order of events is compared as text such as "connect;close;". Connect only starts
 * an attempt and returns in the connecting state. The state moves on only while the loop runs, so
 * every check of a later state comes after PumpUntil. The server accepts only after the client
 * reports connected, and a separate test fills the client's bounded send queue.
 */
#include "platform/net/winsock.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/event_loop.h"
#include "tests/platform/loopback_server.h"

namespace qorv::platform::winsock {
namespace {

using std::chrono::milliseconds;
using testing::LoopbackServer;

// Runs the event loop until `done` holds, for at most `timeout`.
bool PumpUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(5000)) {
  // The deadline is fixed once, so the total wait stays bounded however long each pump takes.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // Returning false rather than failing lets each caller decide whether a timeout ends the test.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ui::DoEventsWaiting(5);
  }
  return true;
}

class TcpClientTest : public ::testing::Test {
 protected:
  TcpClientTest() {
    // The callbacks are set before any test calls Connect, so no event can be missed. Each tag
    // ends in ';' so that consecutive events stay apart.
    client_.on_connect = [this] { events_ += "connect;"; };
    client_.on_error = [this] { events_ += "error;"; };
    client_.on_close = [this] { events_ += "close;"; };
  }

  void ConnectToServer(const std::string& host = "127.0.0.1") {
    client_.Connect(host, server_.port());
    // This waits for any state other than connecting, so a refusal fails the next assertion at
    // once instead of running into the timeout.
    ASSERT_TRUE(PumpUntil([&] { return client_.state() != SocketState::kConnecting; }));
    ASSERT_EQ(client_.state(), SocketState::kConnected);
    ASSERT_TRUE(server_.Accept());
  }

  LoopbackServer server_;
  TcpClient client_;
  std::string events_;
};

TEST_F(TcpClientTest, ConnectsThroughTheEventLoopAndHandsBytesOverAtOnce) {
  client_.Connect("127.0.0.1", server_.port());
  // No callback has run yet, because events are delivered only through the loop.
  EXPECT_EQ(client_.state(), SocketState::kConnecting);
  EXPECT_EQ(events_, "");

  ASSERT_TRUE(PumpUntil([&] { return client_.state() == SocketState::kConnected; }));
  EXPECT_EQ(events_, "connect;");
  ASSERT_TRUE(server_.Accept());

  EXPECT_TRUE(client_.Send("play|"));
  EXPECT_TRUE(client_.Send("stop|"));
  // Nothing is left queued, so both sends went straight to the socket.
  EXPECT_EQ(client_.queued_bytes(), 0u);
  // The two 5-byte sends arrive joined as 10 bytes, in order.
  EXPECT_EQ(server_.Read(10), "play|stop|");
}

TEST_F(TcpClientTest, ResolvesAHostNameWithoutWaitingForIt) {
  // A name needs a lookup, yet Connect still returns at once in the connecting state.
  client_.Connect("localhost", server_.port());
  EXPECT_EQ(client_.state(), SocketState::kConnecting);
  ASSERT_TRUE(PumpUntil([&] { return client_.state() != SocketState::kConnecting; }));
  EXPECT_EQ(client_.state(), SocketState::kConnected);
  ASSERT_TRUE(server_.Accept());
  EXPECT_TRUE(client_.Send("clr|"));
  EXPECT_EQ(server_.Read(4), "clr|");
}

TEST_F(TcpClientTest, AnEmptyOrMalformedAddressFailsAtOnceWithoutAnEvent) {
  // The list holds blank and padded text, an out-of-range octet, a three-part address, a blank,
  // '|' or newline inside a name, and 254 characters, one over the limit.
  const std::vector<std::string> hosts = {
      "",      " ",        " 127.0.0.1", "127.0.0.1 ", "999.1.1.1",
      "1.2.3", "bad host", "a|b",        "host\n",     std::string(254, 'a')};
  for (const std::string& host : hosts) {
    SCOPED_TRACE("host \"" + host + "\"");
    client_.Connect(host, server_.port());
    // The failure is synchronous: the state is failed as soon as Connect returns.
    EXPECT_EQ(client_.state(), SocketState::kFailed);
    EXPECT_FALSE(client_.Send("play|"));
  }
  // One pass of the loop after all the attempts shows that no deferred callback fires.
  ui::DoEvents();
  EXPECT_EQ(events_, "");
}

// A DNS name holds at most 253 characters; the longest one is still a server name. Names are
// only checked here: a lookup would leave the loopback interface.
TEST(HostNameTest, TheLongestServerNameHas253Characters) {
  // The labels have 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters, so one added character crosses
  // the limit.
  const std::string labels = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                             std::string(63, 'c') + "." + std::string(61, 'd');
  const struct {
    std::string host;
    bool well_formed;
  } cases[] = {
      {labels, true},
      {labels + "e", false},
      {std::string(253, 'x'), true},
      {std::string(254, 'x'), false},
  };
  for (const auto& c : cases) {
    // The size is printed so that a failure shows which length was misjudged.
    EXPECT_EQ(IsWellFormedHost(c.host), c.well_formed) << c.host.size() << " characters";
  }
}

TEST_F(TcpClientTest, ARefusedConnectionFailsThroughTheEventLoop) {
  // The port is read before Stop because it is still needed afterwards.
  const uint16_t port = server_.port();
  server_.Stop();
  client_.Connect("127.0.0.1", port);
  ASSERT_TRUE(PumpUntil([&] { return client_.state() != SocketState::kConnecting; }));
  EXPECT_EQ(client_.state(), SocketState::kFailed);
  // A refused attempt reports only an error, with no connect and no close event.
  EXPECT_EQ(events_, "error;");
}

TEST_F(TcpClientTest, SendingWhileNotConnectedDropsTheBytes) {
  EXPECT_FALSE(client_.Send("play|"));
  client_.Connect("localhost", server_.port());
  // Bytes sent during the attempt are not kept for later, because the server reads only "stop|".
  EXPECT_FALSE(client_.Send("play|"));
  ASSERT_TRUE(PumpUntil([&] { return client_.state() == SocketState::kConnected; }));
  ASSERT_TRUE(server_.Accept());
  EXPECT_TRUE(client_.Send("stop|"));
  EXPECT_EQ(server_.ReadAvailable(), "stop|");
}

TEST_F(TcpClientTest, AConnectionTheServerClosesIsReportedAndClosed) {
  ConnectToServer();
  server_.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return client_.state() == SocketState::kClosed; }));
  EXPECT_EQ(events_, "connect;close;");
  EXPECT_FALSE(client_.Send("play|"));
}

TEST_F(TcpClientTest, CloseEndsAnAttemptSilentlyAndAllowsANewOne) {
  client_.Connect("localhost", server_.port());
  // Close takes effect at once, even during a pending attempt.
  client_.Close();
  EXPECT_EQ(client_.state(), SocketState::kClosed);
  // Running the loop afterwards shows that the abandoned attempt raises no event.
  ui::RunFor(50);
  EXPECT_EQ(events_, "");

  ConnectToServer();
  client_.Close();
  EXPECT_EQ(server_.ReadAvailable(), "");
  ui::RunFor(20);
  // A close the client asks for itself adds no "close;" event. Only the second attempt's connect
  // appears.
  EXPECT_EQ(events_, "connect;");
}

// A server that stops reading never blocks the sender: its bytes queue up to the bound,
// later ones are dropped whole, and what was accepted arrives complete and in order once
// the server reads again.
TEST(TcpClientQueueTest, AServerThatNeverReadsFillsABoundedQueueThenDropsWholeSends) {
  LoopbackServer server(0, 4096);
  TcpClient client;
  client.Connect("127.0.0.1", server.port());
  ASSERT_TRUE(PumpUntil([&] { return client.state() == SocketState::kConnected; }));
  ASSERT_TRUE(server.Accept());

  std::string accepted;
  bool dropped = false;
  constexpr size_t kChunk = 64 * 1024;
  // Chunks of 64 KiB over at most 1024 rounds cap the loop at 64 MiB. Each chunk uses its own
  // letter, so reordering shows in the final comparison.
  for (int round = 0; round < 1024 && !dropped; ++round) {
    const std::string chunk(kChunk, static_cast<char>('a' + round % 26));
    if (client.Send(chunk)) {
      accepted += chunk;
    } else {
      dropped = true;
    }
  }
  ASSERT_TRUE(dropped);
  // A send is dropped only when a whole chunk no longer fits, so the queue stands within one chunk
  // of the limit.
  EXPECT_GT(client.queued_bytes(), kSendQueueLimit - kChunk);
  EXPECT_LE(client.queued_bytes(), kSendQueueLimit);
  // The filler brings the queue exactly to the limit, which must still be accepted.
  const std::string filler(kSendQueueLimit - client.queued_bytes(), 'z');
  EXPECT_TRUE(client.Send(filler));
  accepted += filler;

  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Server reads and loop passes alternate: reading frees room in the socket, and the loop moves
  // queued bytes into it, until the queue is empty or 20 seconds pass.
  while (client.queued_bytes() > 0 && std::chrono::steady_clock::now() < deadline) {
    received += server.Read(1 << 20, milliseconds(5));
    ui::DoEvents();
  }
  EXPECT_EQ(client.queued_bytes(), 0u);
  // This reads what was still in transit after the queue emptied.
  received += server.Read(accepted.size() - received.size());
  EXPECT_EQ(received.size(), accepted.size());
  // EXPECT_TRUE is used so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(received == accepted);
}

}  // namespace
}  // namespace qorv::platform::winsock
