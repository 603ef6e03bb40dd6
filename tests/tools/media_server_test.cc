// The built qorv-media-server, started as a child on an ephemeral port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/files/winpath.h"
#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "tests/platform/loopback_server.h"

namespace qorv::tools {
namespace {

using platform::process::Pipe;
using platform::process::Process;
using qorv::testing::LoopbackServer;

// Reads one line from `fd`, waiting at most five seconds for each byte.
std::optional<std::string> ReadLine(int fd) {
  // A byte that has arrived only once poll reports readiness is read; a timeout, an error or end
  // of file gives nullopt. That means a last line without a newline is dropped.
  std::string line;
  char c = 0;
  while (true) {
    pollfd polled{fd, POLLIN, 0};
    if (poll(&polled, 1, 5000) != 1 || read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

// Lines are read until the writer closes or five seconds pass without a byte, and each line gets
// its newline back.
std::string ReadAll(int fd) {
  std::string text;
  while (const auto line = ReadLine(fd)) text += *line + '\n';
  return text;
}

class MediaServerTest : public ::testing::Test {
 protected:
  // Starts the server with `arguments` and waits until it listens; its port, or 0.
  uint16_t Start(const std::string& arguments) {
    auto out = Pipe::Create();
    auto err = Pipe::Create();
    if (!out || !err) return 0;
    server_.emplace(
        Process::Start(platform::winpath::ToWindows(QORV_MEDIA_SERVER) + " " + arguments,
                       {.input = platform::process::kNullStream,
                        .output = out->write_end.get(),
                        .error = err->write_end.get()}));
    out_ = std::move(out->read_end);
    err_ = std::move(err->read_end);
    // Closing the parent's write ends lets the readers see end of file once the server exits.
    out->write_end.Reset();
    err->write_end.Reset();
    // The first line on standard error gives the address, and with port 0 the regex takes the port
    // actually chosen.
    const auto said = ReadLine(err_.get());
    std::smatch match;
    if (!said ||
        !std::regex_match(*said, match, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"))) {
      ADD_FAILURE() << "server said: " << said.value_or("nothing");
      return 0;
    }
    return static_cast<uint16_t>(std::stoi(match[1]));
  }

  std::optional<Process> server_;
  platform::UniqueFd out_;
  platform::UniqueFd err_;
};

TEST_F(MediaServerTest, PrintsEachCommandOnItsOwnLineAsItArrives) {
  // With --once the server exits when the connection ends, so Wait can return.
  const uint16_t port = Start("--once 127.0.0.1 0");
  ASSERT_NE(port, 0);
  LoopbackServer::Connection client = LoopbackServer::ConnectTo(port);
  ASSERT_TRUE(client.fd.valid());
  ASSERT_TRUE(platform::WriteAll(client.fd.get(), "play|st"));
  // The "st" stays pending, so only "play|" appears.
  EXPECT_EQ(ReadLine(out_.get()), "play|");
  ASSERT_TRUE(platform::WriteAll(client.fd.get(), "op|load  7|seek -3|half"));
  // "half" never gets a bar, so it is never printed.
  client.fd.Reset();
  EXPECT_EQ(ReadAll(out_.get()), "stop|\nload  7|\nseek -3|\n");
  EXPECT_EQ(server_->Wait(), 0);
}

TEST_F(MediaServerTest, ServesSeveralConnectionsAtOnce) {
  const uint16_t port = Start("--once 127.0.0.1 0");
  ASSERT_NE(port, 0);
  LoopbackServer::Connection first = LoopbackServer::ConnectTo(port);
  LoopbackServer::Connection second = LoopbackServer::ConnectTo(port);
  // The second connection is served before the first sends anything.
  ASSERT_TRUE(platform::WriteAll(second.fd.get(), "next|"));
  EXPECT_EQ(ReadLine(out_.get()), "next|");
  ASSERT_TRUE(platform::WriteAll(first.fd.get(), "prev|"));
  EXPECT_EQ(ReadLine(out_.get()), "prev|");
  // Closing one connection ends a --once server while the other is still open.
  second.fd.Reset();
  EXPECT_EQ(server_->Wait(), 0);
}

TEST_F(MediaServerTest, RefusesBadArguments) {
  // These are a port above 65535, a name that is not a dotted address, and three words where at
  // most two are allowed.
  for (const std::string arguments : {"127.0.0.1 70000", "localhost 0", "a b c"}) {
    SCOPED_TRACE(arguments);
    auto err = Pipe::Create();
    ASSERT_TRUE(err);
    Process server =
        Process::Start(platform::winpath::ToWindows(QORV_MEDIA_SERVER) + " " + arguments,
                       {.error = err->write_end.get()});
    err->write_end.Reset();
    EXPECT_NE(server.Wait(), 0);
    EXPECT_THAT(ReadAll(err->read_end.get()), ::testing::Not(::testing::IsEmpty()));
  }
}

}  // namespace
}  // namespace qorv::tools
