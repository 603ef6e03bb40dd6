// The media remote's cost per DMX message, and how soon a command reaches a server on the
// loopback interface next to a bare send on the same kind of socket.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/latencies.h"
#include "contract/com_object.h"
#include "host/objects/plugin_helper.h"
#include "mediaremote/vidmoor_form.h"
#include "mediaremote/vidmoor_plugin.h"
#include "platform/unique_fd.h"
#include "tests/platform/loopback_server.h"
#include "tests/platform/port_lock.h"

namespace {

using qorv::testing::LoopbackServer;
namespace com = qorv::com;
namespace vidmoor = qorv::vidmoor;
using Clock = std::chrono::steady_clock;
using qorv::bench::MicrosecondsSince;
using qorv::bench::ReportLatencies;

constexpr int32_t kStart = 101;

// A plug-in with its own window, initialised with the host's helper, start address 101.
struct MediaRemote {
  com::ComPtr<qorv::host::PluginHelper> helper = com::MakeComObject<qorv::host::PluginHelper>();
  com::ComPtr<vidmoor::VidmoorForm> window = vidmoor::VidmoorForm::Create();
  com::ComPtr<vidmoor::VidmoorPlugin> plugin =
      com::MakeComObject<vidmoor::VidmoorPlugin>(*window.Get());

  MediaRemote() {
    com::IQorvPluginHelper* handed = helper.Get();
    com::VARIANT_BOOL result = 0;
    plugin->Init(nullptr, nullptr, &handed, &result);
    window->Load();
    window->TextCommand.set_text(" " + std::to_string(kStart));
  }
  ~MediaRemote() { window->wskMain.Close(); }

  void Message(int32_t channel, int32_t value) {
    int32_t msg = com::kMessageDmxChange;
    int32_t result = 0;
    plugin->MessageHandle(&msg, &channel, &value, &result);
  }
};

void BM_MessageHandleOutsideTheFourChannels(benchmark::State& state) {
  MediaRemote remote;
  int32_t value = 0;
  for (auto _ : state) {
    remote.Message(5, value);
    value = (value + 1) & 0xFF;
  }
}
BENCHMARK(BM_MessageHandleOutsideTheFourChannels)->Repetitions(5)->ReportAggregatesOnly(true);

// From the command channel's change to the command's last byte read by the server.
void BM_CommandChannelToLoopbackServer(benchmark::State& state) {
  const qorv::testing::PortLock port_lock(vidmoor::ServerPort);
  LoopbackServer server(vidmoor::ServerPort);
  if (!server.listening()) return state.SkipWithError("port 12679 is taken");
  MediaRemote remote;
  remote.plugin->Connect("127.0.0.1");
  remote.window->CheckActiv.set_value(qorv::platform::ui::kChecked);
  if (!server.Accept()) return state.SkipWithError("no connection");
  std::vector<double> latencies;
  bool play = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    remote.Message(kStart, play ? 52 : 69);
    const std::string received = server.Read(5);
    latencies.push_back(MicrosecondsSince(start));
    if (received.size() != 5) return state.SkipWithError("command lost");
    play = !play;
  }
  ReportLatencies(state, latencies);
}
BENCHMARK(BM_CommandChannelToLoopbackServer)->Iterations(20000);

// The same bytes through a bare socket of the same kind: the floor for the one above.
void BM_BareSendToLoopbackServer(benchmark::State& state) {
  LoopbackServer server;
  LoopbackServer::Connection client = LoopbackServer::ConnectTo(server.port());
  const int on = 1;
  setsockopt(client.fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (!client.fd.valid() || !server.Accept()) return state.SkipWithError("no connection");
  std::vector<double> latencies;
  for (auto _ : state) {
    const auto start = Clock::now();
    send(client.fd.get(), "play|", 5, MSG_NOSIGNAL | MSG_DONTWAIT);
    const std::string received = server.Read(5);
    latencies.push_back(MicrosecondsSince(start));
    if (received.size() != 5) return state.SkipWithError("bytes lost");
  }
  ReportLatencies(state, latencies);
}
BENCHMARK(BM_BareSendToLoopbackServer)->Iterations(20000);

}  // namespace
