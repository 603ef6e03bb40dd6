/*
 * Tests the command watch. While a CommandWatcher is registered, commands whose output the caller
 * reads through ReadPipe report to it: the start with its command line, the bytes of both streams,
 * waiting ticks and the end. From a tick, the watcher may cancel the running command. The fixture
 * links the test child program under a Windows path in a scratch prefix and registers a recording
 * watcher, which it removes again in TearDown. ReadOutput runs a command with its standard output
 * on a pipe, reads that pipe to the end through ReadPipe, then waits for the exit status.
 */
#include "platform/processes/command_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "tests/platform/descriptors.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::process {
namespace {

// The path holds blanks and is used unquoted, so it is found by trying the line at each blank.
constexpr const char* kChild = R"(C:\Program Files\Test Tools\child.exe)";

class RecordingWatcher : public CommandWatcher {
 public:
  void Started(std::string_view command_line) override {
    events.push_back("started " + std::string(command_line));
  }
  // Output from both streams lands here, in arrival order.
  void Output(std::string_view bytes) override { heard += bytes; }
  void Waiting() override {
    ++ticks;
    // The cancel is made from inside the tick, and its result is kept for the test to check.
    if (cancel_when_waiting) cancelled = CancelCurrentCommand();
  }
  void Ended() override { events.push_back("ended"); }

  std::vector<std::string> events;
  std::string heard;
  int ticks = 0;
  bool cancel_when_waiting = false;
  bool cancelled = false;
};

bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // The state follows the ") " after the name and is found with rfind, because a name may itself
  // contain ')'. A missing or unreadable entry also counts as gone.
  return !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
}

class CommandWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.Link("Program Files/Test Tools/child.exe", QORV_TEST_CHILD);
    SetCommandWatcher(&watcher_);
  }
  // The watcher is removed so that ReadPipeTest, which runs without the fixture, sees none.
  void TearDown() override { SetCommandWatcher(nullptr); }

  // What the caller reads of the child's output through ReadPipe, and its exit status.
  std::string ReadOutput(const std::string& command_line, int* status = nullptr) {
    std::optional<Pipe> pipe = Pipe::Create();
    Process child = Process::Start(command_line, {kNullStream, pipe->write_end.get(), kNullStream});
    // The parent's copy of the write end is closed so that ReadPipe reaches end of file once every
    // process holding it has let it go.
    pipe->write_end.Reset();
    std::string output;
    char buffer[1024];
    for (ssize_t got; (got = ReadPipe(pipe->read_end.get(), buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<size_t>(got));
    }
    const int exit_status = child.Wait();
    if (status != nullptr) *status = exit_status;
    return output;
  }

  static std::string Child(const std::string& arguments) {
    return std::string(kChild) + " " + arguments;
  }

  testing::ScratchPrefix prefix_;
  RecordingWatcher watcher_;
};

TEST_F(CommandWatchTest, TheWatcherHearsBothStreamsWhileTheCallerGetsOnlyItsOwn) {
  // Standard error goes to the null stream, so the caller sees only "out", yet the watcher still
  // hears "problem".
  EXPECT_EQ(ReadOutput(Child("stderr problem")), "out");

  EXPECT_EQ(watcher_.events,
            (std::vector<std::string>{"started " + Child("stderr problem"), "ended"}));
  EXPECT_NE(watcher_.heard.find("out"), std::string::npos);
  EXPECT_NE(watcher_.heard.find("problem"), std::string::npos);
  EXPECT_FALSE(TakeCancellation()) << "nobody cancelled it";
}

TEST_F(CommandWatchTest, AFloodOnTheDiscardedStreamNeverBlocksTheChild) {
  // The descriptors are counted first, so that any pipe opened for the watch must be closed again.
  const std::size_t descriptors = testing::OpenDescriptorCount();
  int status = -1;

  EXPECT_EQ(ReadOutput(Child("flood 300000"), &status), "done");

  EXPECT_EQ(status, 0);
  // The child writes 300000 'e' bytes and then "done", 300004 bytes in all.
  EXPECT_EQ(watcher_.heard.size(), 300000u + 4u);
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
}

TEST_F(CommandWatchTest, TicksRunWhileTheCallerWaitsForSilentOutput) {
  // The grandchild writes about 300 ms after its parent ends, so the read waits in silence and the
  // watcher ticks.
  EXPECT_EQ(ReadOutput(Child("grandchild late")), "late");
  EXPECT_GE(watcher_.ticks, 1);
}

TEST_F(CommandWatchTest, ChildrenWhoseOutputNobodyReadsAreNotHeard) {
  // Neither start reads its output through ReadPipe, so neither one is watched.
  StartDetached(Child("stderr problem"));
  Process::Start(Child("exit 0"), {}).Wait();

  EXPECT_TRUE(watcher_.events.empty());
  EXPECT_EQ(watcher_.heard, "");
}

TEST_F(CommandWatchTest, AChildLetGoWithoutWaitingEndsItsWatch) {
  {
    std::optional<Pipe> pipe = Pipe::Create();
    Process dropped =
        Process::Start(Child("exit 0"), {kNullStream, pipe->write_end.get(), kNullStream});
  }
  // Ended is reported although the process was neither waited for nor read.
  EXPECT_EQ(watcher_.events, (std::vector<std::string>{"started " + Child("exit 0"), "ended"}));
}

// The shell's background child keeps the output open: only ending the whole group ends the
// read, which would otherwise wait ten minutes. The caller can tell the cancel from a failure.
TEST_F(CommandWatchTest, ACancelledCommandEndsWithEverythingItStarted) {
  watcher_.cancel_when_waiting = true;
  int status = -1;
  // The shell prints its background child's pid and then waits. The sleeping child keeps the
  // output open, so only the cancel ends the read.
  const std::string output = ReadOutput(R"(sh -c "sleep 600 & echo $!; wait")", &status);

  EXPECT_TRUE(watcher_.cancelled);
  // A death by signal comes back as 128 plus the signal number.
  EXPECT_EQ(status, 128 + SIGKILL);
  ASSERT_FALSE(output.empty());
  const pid_t background = std::stoi(output);
  // The check polls up to 100 times every 50 ms, about five seconds.
  for (int polls = 0; polls < 100 && !Gone(background); ++polls) usleep(50'000);
  EXPECT_TRUE(Gone(background)) << "the shell's child ends with it";
  EXPECT_FALSE(CancelCurrentCommand()) << "nothing runs any more";
  EXPECT_TRUE(TakeCancellation()) << "its caller learns that the user ended it";
  // Taking the cancellation clears it, so a second take finds nothing.
  EXPECT_FALSE(TakeCancellation()) << "once";

  watcher_.cancel_when_waiting = false;
  // A plain command that runs next must leave no cancellation behind.
  ReadOutput(Child("exit 3"), &status);
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(TakeCancellation()) << "a tool that fails on its own was not cancelled";
}

TEST(ReadPipeTest, WithoutAWatcherReadsPlainly) {
  std::optional<Pipe> pipe = Pipe::Create();
  ASSERT_TRUE(WriteAll(pipe->write_end.get(), "abc"));
  pipe->write_end.Reset();
  char buffer[8];
  EXPECT_EQ(ReadPipe(pipe->read_end.get(), buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // Once the write end is closed and the data drained, ReadPipe returns 0.
  EXPECT_EQ(ReadPipe(pipe->read_end.get(), buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace qorv::platform::process
