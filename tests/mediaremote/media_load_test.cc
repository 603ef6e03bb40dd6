// Bursts of a million DMX messages against the built stand-in media server: one that reads,
// one that stops reading and one that restarts in the middle. The host's loop is timed on
// every message; what the server prints is compared with what the plug-in took.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/net/winsock.h"
#include "platform/ui/event_loop.h"
#include "tests/mediaremote/media_server_process.h"
#include "tests/mediaremote/vidmoor_fixture.h"
#include "tests/platform/port_lock.h"

namespace qorv::vidmoor {
namespace {

using Clock = std::chrono::steady_clock;
using platform::winsock::kSendQueueLimit;
using testing::MediaServerProcess;
namespace ui = platform::ui;

constexpr int32_t kStart = 101;
constexpr int kMessages = 1'000'000;
constexpr int32_t kLoadBand = 35;

std::string LoadCommand(int32_t number) { return "load  " + std::to_string(number) + "|"; }

// The numbers of the "load " commands among `lines`; a line that is not exactly such a
// command fails the test.
std::vector<int32_t> LoadNumbers(const std::vector<std::string>& lines) {
  std::vector<int32_t> numbers;
  for (const std::string& line : lines) {
    const int32_t number = line.starts_with("load  ") ? std::atoi(line.c_str() + 6) : -1;
    if (line != LoadCommand(number)) {
      ADD_FAILURE() << "not a command the burst sent: \"" << line << "\"";
      break;
    }
    numbers.push_back(number);
  }
  return numbers;
}

// Whether `received` is `taken`, or with `prefix_only` its beginning; says where they part.
::testing::AssertionResult Arrived(const std::vector<int32_t>& received,
                                   const std::vector<int32_t>& taken, bool prefix_only = false) {
  if (received.size() > taken.size() || (!prefix_only && received.size() != taken.size())) {
    return ::testing::AssertionFailure()
           << received.size() << " commands arrived, " << taken.size() << " were taken";
  }
  const auto [at, _] = std::ranges::mismatch(received, taken);
  if (at != received.end()) {
    return ::testing::AssertionFailure()
           << "command " << (at - received.begin()) << " arrived as load " << *at;
  }
  return ::testing::AssertionSuccess();
}

class MediaLoadTest : public testing::VidmoorTest {
 protected:
  MediaLoadTest() {
    OpenProject({{"Media", "VidmoorPlugin", kStart, ""}});
    EXPECT_EQ(Init(), com::S_OK);
    window_->Show();
    Activate();
    window_->LabelDebug.on_change = nullptr;  // half a million status lines need no record
  }

  ~MediaLoadTest() override {
    using Micros = std::chrono::duration<double, std::micro>;
    const double longest = Micros(longest_).count();
    const double longest_cpu = Micros(longest_cpu_).count();
    RecordProperty("messages", sent_);
    RecordProperty("commands_taken", static_cast<int>(taken_.size()));
    RecordProperty("longest_message_us", static_cast<int>(longest));
    RecordProperty("longest_message_cpu_us", static_cast<int>(longest_cpu));
    RecordProperty("largest_queue_bytes", static_cast<int>(largest_queue_));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "figures: " << sent_ << " messages, " << taken_.size() << " commands taken, "
              << dropped_ << " dropped; longest MessageHandle " << longest << " us (" << longest_cpu
              << " us on the processor), " << over_5ms_ << " over 5 ms; largest queue "
              << largest_queue_ << " bytes; peak memory " << usage.ru_maxrss / 1024 << " MiB\n";
  }

  std::filesystem::path OutputFile(const std::string& name) const {
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            name);
  }

  bool ClickConnect() {
    window_->TextServer.set_text("127.0.0.1");
    window_->CommandConnect.UserClick();
    return window_->LabelDebug.text() == "Connected!";
  }

  // Sends messages up to `end` of the burst. Even ones set the parameter channel to the
  // next command's number, odd ones move the command channel within the "load " band, so
  // command k of the burst is "load  k|" and the status line tells whether the socket took it.
  void Burst(int end) {
    for (; sent_ < end; ++sent_) {
      const int32_t number = sent_ / 2;
      const bool command = sent_ % 2 == 1;
      const auto started = Clock::now();
      const auto cpu_started = CpuTime();
      const com::HRESULT hr = command
                                  ? Message(com::kMessageDmxChange, kStart, kLoadBand + number % 2)
                                  : Message(com::kMessageDmxChange, kStart + 1, number);
      const auto took = Clock::now() - started;
      longest_ = std::max(longest_, took);
      longest_cpu_ = std::max(longest_cpu_, CpuTime() - cpu_started);
      if (took > std::chrono::milliseconds(5)) ++over_5ms_;
      ASSERT_EQ(hr, com::S_OK);
      largest_queue_ = std::max(largest_queue_, window_->wskMain.queued_bytes());
      if (!command) continue;
      if (window_->LabelDebug.text() == "Sending: " + LoadCommand(number)) {
        taken_.push_back(number);
      } else {
        ++dropped_;
      }
    }
  }

  // Lets the host idle until the socket has handed every queued byte to the system, then
  // presses "Trennen", which ends the server's connection and so the server.
  void DrainAndDisconnect() {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (window_->wskMain.queued_bytes() > 0 && Clock::now() < deadline) ui::RunFor(5);
    EXPECT_EQ(window_->wskMain.queued_bytes(), 0u);
    window_->CommandDisconnect.UserClick();
  }

  // The time this thread has run: a call that took long on the clock but not here was waiting
  // for a core of the shared machine, not blocked by the plug-in.
  static std::chrono::nanoseconds CpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

  qorv::testing::PortLock port_lock_{ServerPort};
  int sent_ = 0;
  std::vector<int32_t> taken_;
  int dropped_ = 0;
  Clock::duration longest_{};
  std::chrono::nanoseconds longest_cpu_{};
  int over_5ms_ = 0;
  size_t largest_queue_ = 0;
};

TEST_F(MediaLoadTest, AReadingServerGetsEveryCommandTakenInOrder) {
  MediaServerProcess server(OutputFile("received"));
  ASSERT_TRUE(server.listening());
  ASSERT_TRUE(ClickConnect());
  Burst(kMessages);
  EXPECT_LE(largest_queue_, kSendQueueLimit);
  DrainAndDisconnect();
  ASSERT_TRUE(server.Wait());
  EXPECT_TRUE(Arrived(LoadNumbers(server.Commands()), taken_));
  EXPECT_FALSE(taken_.empty());
}

// The queue fills to its bound and later commands are dropped whole; once the server reads
// again, everything taken arrives.
TEST_F(MediaLoadTest, AServerThatStopsReadingGetsTheQueuedCommandsWhenItReadsAgain) {
  MediaServerProcess server(OutputFile("received"));
  ASSERT_TRUE(server.listening());
  ASSERT_TRUE(ClickConnect());
  server.Pause();
  Burst(kMessages);
  EXPECT_GT(dropped_, 0);
  EXPECT_LE(largest_queue_, kSendQueueLimit);
  EXPECT_GT(largest_queue_, kSendQueueLimit - 64);
  // Commands only grow longer, so once one did not fit, none after it did.
  ASSERT_FALSE(taken_.empty());
  EXPECT_EQ(taken_.back(), static_cast<int32_t>(taken_.size()) - 1);
  server.Resume();
  DrainAndDisconnect();
  ASSERT_TRUE(server.Wait());
  EXPECT_TRUE(Arrived(LoadNumbers(server.Commands()), taken_));
}

// The first server dies mid-burst: the plug-in notices, drops commands while closed, and
// "Verbinden" reaches the restarted server, which gets every command taken from then on.
TEST_F(MediaLoadTest, AfterAServerRestartsVerbindenWorksAgainAndNothingTakenIsLost) {
  {
    MediaServerProcess first(OutputFile("first"));
    ASSERT_TRUE(first.listening());
    ASSERT_TRUE(ClickConnect());
    Burst(kMessages / 2);
    first.Kill();
    EXPECT_TRUE(Arrived(LoadNumbers(first.Commands()), taken_, /*prefix_only=*/true));
  }
  Burst(kMessages * 3 / 4);
  EXPECT_EQ(window_->LabelDebug.text(), "Disconnected");
  EXPECT_EQ(window_->wskMain.state(), platform::winsock::SocketState::kClosed);

  MediaServerProcess second(OutputFile("second"));
  ASSERT_TRUE(second.listening());
  const size_t taken_before = taken_.size();
  ASSERT_TRUE(ClickConnect());
  Burst(kMessages);
  DrainAndDisconnect();
  ASSERT_TRUE(second.Wait());
  const std::vector<int32_t> taken_after(taken_.begin() + taken_before, taken_.end());
  EXPECT_TRUE(Arrived(LoadNumbers(second.Commands()), taken_after));
  ASSERT_FALSE(taken_after.empty());
  EXPECT_EQ(taken_after.front(), kMessages * 3 / 8);
}

}  // namespace
}  // namespace qorv::vidmoor
