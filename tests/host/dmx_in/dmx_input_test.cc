#include "host/dmx_in/dmx_input.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/dmx_in/ola_frame.h"
#include "host/prefix/prefix_builder.h"
#include "host/script/script_runner.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "tests/host/dmx_in/ola_daemon.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"

namespace qorv::host::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using Frame = std::vector<std::pair<int, uint8_t>>;

constexpr uint16_t kMediaPort = 12679;

// What a shell command prints on standard output.
std::string RunQuietly(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

bool PumpUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(10'000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::ui::DoEventsWaiting(5);
  }
  return true;
}

// A host on a prefix with the media remote installed, an OLA daemon of the test's own and
// a stand-in media server on the media server's port. The host's DMX input is made by
// each test, with the universes it needs.
class DmxInputTest : public PrefixTest {
 protected:
  void SetUp() override {
    PrefixBuilder({{QORV_VIDMOOR_PLUGIN}, {}, {}, {}}).Build();
    ASSERT_TRUE(server_.listening());
  }
  // The plug-in's library and its window outlive the session; the next test starts afresh.
  void TearDown() override {
    if (platform::ui::Form* window = platform::ui::FindLoadedForm("VidmoorForm")) {
      RunScript("term VidmoorPlugin");
      window->Unload();
    }
  }

  void TakeDmx(const std::vector<DmxSource>& sources) {
    input_.emplace(
        session_, sources, [this](const std::string& line) { reported_.push_back(line); },
        [this](const LoadedPlugin& plugin, com::HRESULT) { failures_ += plugin.name() + ";"; });
  }

  void RunScript(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ScriptRunner(session_, out, err).Run(in), 0) << script << "\n" << err.str();
  }

  // The media remote on channels from `start`, connected to the server, "Plugin aktiv" on.
  void PlayMediaRemoteFrom(int32_t start) {
    RunScript("load VidmoorPlugin\nwindow VidmoorPlugin show\ntype VidmoorForm TextCommand " +
              std::to_string(start) +
              "\ntype VidmoorForm TextServer 127.0.0.1\nclick VidmoorForm CommandConnect\n"
              "click VidmoorForm CheckActiv");
    ASSERT_TRUE(server_.Accept());
  }

  bool Registered() {
    return PumpUntil([this] { return input_->registered(); });
  }

  // What reaches the server while the host runs, until `count` bytes have come.
  std::string Received(size_t count) {
    std::string bytes;
    PumpUntil([&] {
      pollfd ready{.fd = server_.client(), .events = POLLIN, .revents = 0};
      char buffer[256];
      const size_t wanted = std::min(sizeof buffer, count - bytes.size());
      if (wanted > 0 && poll(&ready, 1, 0) == 1) {
        const ssize_t got = read(server_.client(), buffer, wanted);
        if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
      }
      return bytes.size() >= count;
    });
    return bytes;
  }

  int32_t Value(int32_t channel) { return session_.helper().dmx().Value(channel); }

  qorv::testing::PortLock port_lock_{kMediaPort};
  qorv::testing::LoopbackServer server_{kMediaPort};
  OlaDaemon daemon_{FreeLoopbackPort()};
  HostSession session_{[](const std::string&) {}};
  std::optional<DmxInput> input_;
  std::vector<std::string> reported_;
  std::string failures_;
};

struct CueStep {
  std::string statement;  // run before the frame, when not empty
  Frame frame;            // channel and value, changed from the universe's previous frame
  std::string bytes;      // what the server receives for the statement and the frame, exactly
};

// Each frame is handed on as a whole, its changed channels in channel order: the seek
// pair computes the position from both new bytes. A desk value equal to the one set by hand
// sends nothing again. The steps that send nothing are followed by one that does, so
// anything sent by mistake shows up in front of its bytes.
TEST_F(DmxInputTest, FramesFromOlaPlayACueListOnTheMediaRemote) {
  TakeDmx({{1, daemon_.port()}});
  ASSERT_TRUE(Registered()) << daemon_.Log();
  PlayMediaRemoteFrom(101);
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.set_up());
  const CueStep steps[] = {
      {"", {{102, 3}}, ""},
      {"", {{101, 40}}, "load  3|"},
      {"", {{101, 60}}, "play|"},
      {"dmx 101 90", {{101, 90}}, "show|"},
      {"", {}, ""},  // the same frame again
      {"", {{101, 128}}, "seek  0|"},
      {"", {{103, 128}, {104, 4}}, "seek  5001|seek  5001|"},
      {"click VidmoorForm CheckActiv", {{101, 75}}, ""},
      {"click VidmoorForm CheckActiv", {{101, 80}}, "stop|"},
      {"", {{102, 2}, {101, 160}}, "fade  1|"},  // 101 before 102: the parameter is still 3
  };
  for (const CueStep& step : steps) {
    SCOPED_TRACE(step.statement + " frame of " + std::to_string(step.frame.size()) + " -> " +
                 step.bytes);
    if (!step.statement.empty()) RunScript(step.statement);
    ASSERT_TRUE(desk.Send(1, step.frame));
    ASSERT_TRUE(PumpUntil([&] {
      return std::ranges::all_of(step.frame,
                                 [&](const auto& c) { return Value(c.first) == c.second; });
    }));
    EXPECT_EQ(Received(step.bytes.size()), step.bytes);
  }
  EXPECT_EQ(server_.ReadAvailable(), "");
  EXPECT_EQ(failures_, "");
  EXPECT_EQ(reported_,
            (std::vector<std::string>{"dmx-in: universe 1 of OLA on 127.0.0.1:" +
                                      std::to_string(daemon_.port()) + " feeds channels 1-512"}));
}

// A desk faster than the host sends frames that wait together in the host's socket: each is
// handed on whole and in turn, "load" then "play" sends both, also when both arrive while
// the media remote lets messages run after its sends for an earlier frame, and such frames
// wait until that frame is done.
TEST_F(DmxInputTest, FramesThatArriveTogetherAreHandedOnOneAfterTheOther) {
  TakeDmx({{1, daemon_.port()}});
  ASSERT_TRUE(Registered());
  PlayMediaRemoteFrom(101);
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{102, 3}}));
  ASSERT_TRUE(PumpUntil([&] { return Value(102) == 3; }));
  const struct {
    std::vector<Frame> frames;
    std::string bytes;
  } cases[] = {
      {{{{101, 40}}, {{101, 60}}}, "load  3|play|"},
      {{{{101, 128}, {103, 128}, {104, 4}}, {{101, 40}}, {{101, 60}}},
       "seek  0|seek  5001|seek  5001|load  3|play|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (const Frame& frame : c.frames) ASSERT_TRUE(desk.Send(1, frame));
    EXPECT_EQ(Received(c.bytes.size()), c.bytes);
  }
  EXPECT_EQ(server_.ReadAvailable(), "");
}

// A desk that holds a cue when the host starts is seen at once, before anything changes.
TEST_F(DmxInputTest, TheValuesAUniverseHoldsWhenTakenArriveAtOnce) {
  PlayMediaRemoteFrom(101);
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{101, 60}}));
  TakeDmx({{1, daemon_.port()}});
  ASSERT_TRUE(Registered());
  EXPECT_EQ(Received(5), "play|");
  EXPECT_EQ(Value(101), 60);
}

// A channel set by hand keeps its value until the desk changes that channel.
TEST_F(DmxInputTest, AChannelSetByHandHoldsUntilTheDeskChangesIt) {
  TakeDmx({{1, daemon_.port()}});
  ASSERT_TRUE(Registered());
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{7, 10}, {8, 20}}));
  ASSERT_TRUE(PumpUntil([&] { return Value(8) == 20; }));
  RunScript("dmx 7 200");
  ASSERT_TRUE(desk.Send(1, {{8, 21}}));
  ASSERT_TRUE(PumpUntil([&] { return Value(8) == 21; }));
  EXPECT_EQ(Value(7), 200) << "the desk did not change channel 7";
  EXPECT_EQ(input_->Received(7), 10);
  ASSERT_TRUE(desk.Send(1, {{7, 11}}));
  EXPECT_TRUE(PumpUntil([&] { return Value(7) == 11; }));
}

// The second universe feeds channels 513 to 1024; the script reaches them too.
TEST_F(DmxInputTest, ASecondUniverseFeedsChannels513AndUp) {
  TakeDmx({{1, daemon_.port()}, {2, daemon_.port()}});
  ASSERT_TRUE(Registered());
  EXPECT_EQ(session_.helper().dmx().channels(), 1024);
  PlayMediaRemoteFrom(513);
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{1, 60}}));
  ASSERT_TRUE(desk.Send(2, {{2, 9}}));
  ASSERT_TRUE(desk.Send(2, {{1, 40}}));
  EXPECT_EQ(Received(8), "load  9|") << "universe 1 reaches channel 1, not the remote";
  EXPECT_EQ(Value(1), 60);
  EXPECT_EQ(Value(514), 9);
  RunScript("dmx 1024 255\ndmx 513 60");
  EXPECT_EQ(Received(5), "play|");
  EXPECT_EQ(input_->Received(1024), 0);
  EXPECT_FALSE(input_->FromOla(1025));
}

// No daemon at the start: one line says what was tried and what to do, nothing waits for
// the daemon, and the universe is taken once the daemon starts.
TEST_F(DmxInputTest, WithoutADaemonTheHostSaysSoOnceAndTakesTheUniverseWhenItStarts) {
  daemon_.Stop();
  TakeDmx({{1, daemon_.port()}, {4, daemon_.port()}});
  const std::string address = "127.0.0.1:" + std::to_string(daemon_.port());
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0], "dmx-in: no OLA daemon answers on " + address +
                              " (universe 1, 4); olad must run (olad -f, or the ola service); "
                              "trying again every 2 s");
  PlayMediaRemoteFrom(101);
  platform::ui::RunFor(4500);
  EXPECT_EQ(reported_.size(), 1u) << "the retries are silent";

  ASSERT_TRUE(daemon_.Start());
  ASSERT_TRUE(Registered());
  EXPECT_THAT(reported_, ::testing::Contains("dmx-in: universe 4 of OLA on " + address +
                                             " feeds channels 513-1024"));
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{101, 60}}));
  EXPECT_EQ(Received(5), "play|");
}

// The daemon stops mid-run: the values stay, the host says so once, and it takes the
// universe again from the restarted daemon.
TEST_F(DmxInputTest, ADaemonThatStopsAndComesBackIsTakenUpAgain) {
  TakeDmx({{1, daemon_.port()}});
  ASSERT_TRUE(Registered());
  PlayMediaRemoteFrom(101);
  {
    OlaSender desk(daemon_.port());
    ASSERT_TRUE(desk.Send(1, {{102, 4}, {101, 60}}));
    EXPECT_EQ(Received(5), "play|");
  }
  daemon_.Stop();
  platform::ui::RunFor(4500);
  const std::string stopped = "dmx-in: OLA on 127.0.0.1:" + std::to_string(daemon_.port()) +
                              " stopped; keeping the last DMX values, trying again every 2 s";
  EXPECT_EQ(std::ranges::count(reported_, stopped), 1);
  EXPECT_EQ(Value(101), 60);
  EXPECT_EQ(Value(102), 4);

  ASSERT_TRUE(daemon_.Start());
  ASSERT_TRUE(Registered());
  platform::ui::RunFor(2500);  // beyond a retry: once registered, the host stops trying
  OlaSender desk(daemon_.port());
  ASSERT_TRUE(desk.Send(1, {{102, 4}, {101, 40}}));
  EXPECT_EQ(Received(8), "load  4|");
  EXPECT_EQ(std::ranges::count(reported_, stopped), 1);
  EXPECT_EQ(std::ranges::count_if(
                reported_,
                [](const std::string& line) { return line.ends_with(" feeds channels 1-512"); }),
            2)
      << "registered at the start and once after the restart";
}

// What the tests start must not reach beyond the loopback interface: every socket the
// daemon holds, as ss lists them, is bound to 127.0.0.1.
TEST(OlaDaemonTest, TheTestsDaemonListensOnTheLoopbackInterfaceOnly) {
  OlaDaemon daemon(FreeLoopbackPort());
  ASSERT_TRUE(daemon.running()) << daemon.Log();
  const std::string listed = RunQuietly("/usr/bin/ss -H -tuapn");
  const std::string owner = "pid=" + std::to_string(daemon.pid()) + ",";
  std::vector<std::string> sockets;
  for (const std::string& line : Lines(listed)) {
    if (line.find(owner) != std::string::npos) sockets.push_back(line);
  }
  ASSERT_FALSE(sockets.empty()) << listed;
  for (const std::string& line : sockets) {
    std::istringstream words(line);
    std::string protocol, state, received, sent, local;
    words >> protocol >> state >> received >> sent >> local;
    EXPECT_THAT(local, ::testing::StartsWith("127.0.0.1:")) << line;
  }
}

TEST(DmxSourceTest, ReadsOlaUniversesWithAnOptionalPort) {
  const struct {
    std::string text;
    std::optional<DmxSource> source;
  } cases[] = {
      {"ola:1", DmxSource{1, 9010}},
      {"ola:0", DmxSource{0, 9010}},
      {"ola:4294967295@65535", DmxSource{4294967295u, 65535}},
      {"ola:7@9011", DmxSource{7, 9011}},
      {"ola:4294967296", std::nullopt},
      {"ola:1@0", std::nullopt},
      {"ola:1@65536", std::nullopt},
      {"ola:1@", std::nullopt},
      {"ola:", std::nullopt},
      {"ola:-1", std::nullopt},
      {"ola:+1", std::nullopt},
      {"ola: 1", std::nullopt},
      {"OLA:1", std::nullopt},
      {"artnet:1", std::nullopt},
      {"1", std::nullopt},
      {"ola:1@9010@1", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.source) {
      EXPECT_EQ(ParseDmxSource(c.text), *c.source) << c.text;
    } else {
      EXPECT_THROW(ParseDmxSource(c.text), std::invalid_argument) << c.text;
    }
  }
}

// The head of a connection's input, as a peek gives it, against what a daemon sends before
// its answer: each message a four-byte header (version 1 in the top bits, the body's length
// below, the machine's byte order) and its body.
TEST(OlaFrameTest, OnlyWholeMessagesOfTheDaemonsProtocolGoToTheClient) {
  using Verdict = OlaFrameCheck::Verdict;
  const auto header = [](uint32_t version, uint32_t length) {
    const uint32_t word = version << 28 | length;
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &word, 4);
    return bytes;
  };
  const auto with_body = [](std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(bytes.size() + length, 0x08);
    return bytes;
  };
  const struct {
    std::string name;
    std::vector<uint8_t> head;
    OlaFrameCheck expected;
  } cases[] = {
      {"nothing yet", {}, {Verdict::kIncomplete, 4}},
      {"half a header", {0x06, 0x00}, {Verdict::kIncomplete, 4}},
      {"a header alone", header(1, 6), {Verdict::kIncomplete, 10}},
      {"a body short by one", with_body(header(1, 6), 5), {Verdict::kIncomplete, 10}},
      {"a whole message", with_body(header(1, 6), 6), {Verdict::kComplete, 10}},
      {"a message and the next begun", with_body(header(1, 6), 9), {Verdict::kComplete, 10}},
      {"the longest before the answer",
       with_body(header(1, 4096), 4096),
       {Verdict::kComplete, 4100}},
      {"longer than that", header(1, 4097), {Verdict::kForeign, 0}},
      {"an empty body", header(1, 0), {Verdict::kForeign, 0}},
      {"version 0", with_body(header(0, 6), 6), {Verdict::kForeign, 0}},
      {"version 2", with_body(header(2, 6), 6), {Verdict::kForeign, 0}},
      {"a greeting", {'2', '2', '0', ' ', 'r', 'e', 'a', 'd', 'y'}, {Verdict::kForeign, 0}},
      {"a web server's answer", {'H', 'T', 'T', 'P', '/', '1'}, {Verdict::kForeign, 0}},
  };
  for (const auto& c : cases) {
    const OlaFrameCheck check = CheckOlaFrame(c.head);
    EXPECT_EQ(check.verdict, c.expected.verdict) << c.name;
    EXPECT_EQ(check.bytes_needed, c.expected.bytes_needed) << c.name;
  }
}

}  // namespace
}  // namespace qorv::host::testing
