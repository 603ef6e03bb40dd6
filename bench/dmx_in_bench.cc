// DMX from OLA. A frame with all 512 channels changed, from the desk's SendDmx call to the
// last byte at a stand-in media server, beside OLA alone delivering the same frame to a
// second client on the same event loop; and the host's processor time per frame at 44
// frames a second on four universes; and its processor share while it waits, registered with
// a daemon that sends nothing or facing a program on the port that is not a daemon (one that
// greets, one that stays silent, one that closes at once). Runs an OLA daemon of its own on a free
// port of the loopback interface (olad, as user 65534 under root).
#include <benchmark/benchmark.h>
#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/latencies.h"
#include "host/dmx_in/dmx_input.h"
#include "host/dmx_in/ola_link.h"
#include "host/host_session.h"
#include "host/prefix/prefix_builder.h"
#include "host/script/script_runner.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "tests/host/dmx_in/foreign_peer.h"
#include "tests/host/dmx_in/ola_daemon.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"
#include "tests/platform/scratch_prefix.h"

namespace {

namespace host = qorv::host;
namespace ui = qorv::platform::ui;
using Clock = std::chrono::steady_clock;
using qorv::bench::MicrosecondsSince;
using qorv::bench::ReportLatencies;

constexpr uint16_t kMediaPort = 12679;
constexpr int kFramesPerSecond = 44;
// The command bands of play and stop: a whole frame at one of them sends one command.
constexpr uint8_t kPlay = 60;
constexpr uint8_t kStop = 75;
constexpr size_t kCommandBytes = 5;  // "play|", "stop|"

host::testing::OlaDaemon& Daemon() {
  static host::testing::OlaDaemon daemon(host::testing::FreeLoopbackPort());
  return daemon;
}

ola::DmxBuffer WholeFrame(uint8_t value) {
  ola::DmxBuffer frame;
  frame.SetRangeToValue(0, value, host::DmxUniverse::kChannels);
  return frame;
}

ola::client::StreamingClient::Options DeskOptions() {
  ola::client::StreamingClient::Options options;
  options.auto_start = false;
  options.server_port = Daemon().port();
  return options;
}

// Runs passes of the event loop until `done`, at most ten seconds; false when it timed out.
template <typename Done>
bool PumpUntil(const Done& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    ui::DoEventsWaiting(100);
  }
  return true;
}

// The host on a prefix of its own with the media remote on the last four channels of the
// first universe, so its command goes out once the whole frame has been handed on, and a
// stand-in media server whose socket the event loop serves.
class HostWithMediaRemote {
 public:
  explicit HostWithMediaRemote(const std::vector<host::DmxSource>& sources) {
    host::PrefixBuilder({{QORV_VIDMOOR_PLUGIN}, {}, {}, {}}).Build();
    input_.emplace(
        session_, sources, [](const std::string&) {},
        [](const host::LoadedPlugin&, qorv::com::HRESULT) {});
    std::istringstream script(
        "load VidmoorPlugin\nwindow VidmoorPlugin show\ntype VidmoorForm TextCommand 509\n"
        "type VidmoorForm TextServer 127.0.0.1\nclick VidmoorForm CommandConnect\n"
        "click VidmoorForm CheckActiv\n");
    std::ostringstream out;
    host::ScriptRunner(session_, out, out).Run(script);
    if (!server_.Accept() || !PumpUntil([this] { return input_->registered(); })) return;
    server_watch_ = ui::DescriptorWatch(server_.client(), POLLIN, [this](short) {
      char buffer[4096];
      const ssize_t got = read(server_.client(), buffer, sizeof buffer);
      if (got > 0) received_ += static_cast<size_t>(got);
    });
    ready_ = true;
  }
  // The plug-in's library and window outlive the session: the next host starts afresh.
  ~HostWithMediaRemote() {
    session_.TerminatePlugins([](auto&, auto) {});
    if (ui::Form* window = ui::FindLoadedForm("VidmoorForm")) window->Unload();
  }

  bool ready() const { return ready_; }
  size_t received() const { return received_; }

 private:
  qorv::testing::ScratchPrefix prefix_;
  qorv::testing::PortLock port_lock_{kMediaPort};
  qorv::testing::LoopbackServer server_{kMediaPort};
  host::HostSession session_{[](const std::string&) {}};
  std::optional<host::DmxInput> input_;
  ui::DescriptorWatch server_watch_;
  size_t received_ = 0;
  bool ready_ = false;
};

void BM_WholeFrameThroughTheHostToTheMediaServer(benchmark::State& state) {
  if (!Daemon().running()) return state.SkipWithError("olad did not start");
  HostWithMediaRemote host({{1, Daemon().port()}});
  if (!host.ready()) return state.SkipWithError("the host did not get ready");
  ola::client::StreamingClient desk(DeskOptions());
  if (!desk.Setup()) return state.SkipWithError("no desk");
  std::vector<double> latencies;
  bool play = true;
  for (auto _ : state) {
    const size_t expected = host.received() + kCommandBytes;
    const auto start = Clock::now();
    desk.SendDmx(1, WholeFrame(play ? kPlay : kStop));
    if (!PumpUntil([&] { return host.received() >= expected; })) {
      return state.SkipWithError("command lost");
    }
    latencies.push_back(MicrosecondsSince(start));
    play = !play;
  }
  ReportLatencies(state, latencies);
}
BENCHMARK(BM_WholeFrameThroughTheHostToTheMediaServer)->Iterations(2000);

// The floor for the one above: the same frame from the same kind of desk to a second OLA
// client, through the daemon alone.
void BM_WholeFrameThroughOlaAlone(benchmark::State& state) {
  if (!Daemon().running()) return state.SkipWithError("olad did not start");
  size_t frames = 0;
  host::OlaLink receiver(Daemon().port(), {{2, 0}},
                         {.on_frame = [&frames](int, std::span<const uint8_t>) { ++frames; },
                          .after_read = [] {},
                          .report = [](const std::string&) {}});
  receiver.Start();
  if (!PumpUntil([&] { return receiver.registered(); })) {
    return state.SkipWithError("not registered");
  }
  ola::client::StreamingClient desk(DeskOptions());
  if (!desk.Setup()) return state.SkipWithError("no desk");
  std::vector<double> latencies;
  bool play = true;
  for (auto _ : state) {
    const size_t expected = frames + 1;
    const auto start = Clock::now();
    desk.SendDmx(2, WholeFrame(play ? kPlay : kStop));
    if (!PumpUntil([&] { return frames >= expected; })) return state.SkipWithError("frame lost");
    latencies.push_back(MicrosecondsSince(start));
    play = !play;
  }
  ReportLatencies(state, latencies);
}
BENCHMARK(BM_WholeFrameThroughOlaAlone)->Iterations(2000);

double ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// A desk on a thread of its own sends whole frames, every channel changed, at 44 frames a
// second on each of four universes for five seconds; the host's user-interface thread
// takes them. Its processor time is divided by the frames sent.
void BM_HostProcessorTimePerFrameAt44FramesOn4Universes(benchmark::State& state) {
  if (!Daemon().running()) return state.SkipWithError("olad did not start");
  const uint16_t port = Daemon().port();
  HostWithMediaRemote host({{11, port}, {12, port}, {13, port}, {14, port}});
  if (!host.ready()) return state.SkipWithError("the host did not get ready");
  for (auto _ : state) {
    std::atomic<bool> sending{true};
    std::atomic<int> sent{0};
    std::thread desk([&] {
      ola::client::StreamingClient client(DeskOptions());
      if (!client.Setup()) return;
      auto next = Clock::now();
      for (bool play = true; sending; play = !play) {
        for (unsigned universe = 11; universe <= 14; ++universe) {
          client.SendDmx(universe, WholeFrame(play ? kPlay : kStop));
          ++sent;
        }
        next += std::chrono::microseconds(1'000'000 / kFramesPerSecond);
        std::this_thread::sleep_until(next);
      }
    });
    const double cpu_before = ThreadCpuMicroseconds();
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) ui::DoEventsWaiting(100);
    sending = false;
    desk.join();
    PumpUntil([&] { return host.received() >= sent / 4 * kCommandBytes; });
    const double cpu = ThreadCpuMicroseconds() - cpu_before;
    state.counters["frames"] = sent.load();
    state.counters["first_universe_commands"] =
        static_cast<double>(host.received() / kCommandBytes);
    state.counters["cpu_us_per_frame"] = sent > 0 ? cpu / sent : 0;
    state.counters["cpu_share"] = cpu / 5e6;
  }
}
BENCHMARK(BM_HostProcessorTimePerFrameAt44FramesOn4Universes)->Iterations(1)->UseRealTime();

// Ten seconds of the user-interface thread's loop while the DMX input waits: registered with
// the daemon, no frame coming (argument 0), or refused by a program that is not a daemon
// (1 greets, 2 stays silent, 3 closes at once). Its processor time over those ten seconds.
void BM_HostProcessorShareWhileWaiting(benchmark::State& state) {
  using Manner = host::testing::ForeignPeer::Manner;
  constexpr Manner kManners[] = {Manner::kGreets, Manner::kStaysSilent, Manner::kClosesAtOnce};
  if (!Daemon().running()) return state.SkipWithError("olad did not start");
  std::optional<host::testing::ForeignPeer> peer;
  if (state.range(0) > 0) peer.emplace(kManners[state.range(0) - 1]);
  int lines = 0;
  host::OlaLink link(peer ? peer->port() : Daemon().port(), {{3, 0}},
                     {.on_frame = [](int, std::span<const uint8_t>) {},
                      .after_read = [] {},
                      .report = [&lines](const std::string&) { ++lines; }});
  link.Start();
  if (!peer && !PumpUntil([&] { return link.registered(); })) {
    return state.SkipWithError("not registered");
  }
  for (auto _ : state) {
    const double cpu_before = ThreadCpuMicroseconds();
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) ui::DoEventsWaiting(100);
    state.counters["cpu_share"] = (ThreadCpuMicroseconds() - cpu_before) / 10e6;
  }
  state.counters["attempts"] = peer ? peer->accepted() : 1;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_HostProcessorShareWhileWaiting)->DenseRange(0, 3)->Iterations(1)->UseRealTime();

}  // namespace
