#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/prefix/built_programs.h"
#include "host/prefix/prefix_builder.h"
#include "tests/host/dmx_in/ola_daemon.h"
#include "tests/host/host_test_support.h"
#include "tests/mediaremote/media_server_process.h"
#include "tests/platform/port_lock.h"

namespace qorv::host::testing {
namespace {

using ::testing::HasSubstr;

// Polls `done` for up to twenty seconds.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// qorv-host run with DMX from OLA: the script plays the media remote against the stand-in
// media server, the host goes on taking frames after the script's last statement, and an
// interrupt ends it as the end of a script does, the plug-ins terminated.
class DmxInRunTest : public PrefixTest {};

TEST_F(DmxInRunTest, RunTakesFramesAfterTheScriptUntilInterrupted) {
  PrefixBuilder(BuiltPrograms()).Build();
  const qorv::testing::PortLock port_lock(12679);
  vidmoor::testing::MediaServerProcess server(work() / "received.txt");
  ASSERT_TRUE(server.listening());
  OlaDaemon daemon(FreeLoopbackPort());
  ASSERT_TRUE(daemon.running()) << daemon.Log();
  const std::string source = "ola:1@" + std::to_string(daemon.port());

  RunningQorvHost host({"--prefix", prefix().string(), "run", "--dmx-in", source, "-"},
                       "load VidmoorPlugin\nwindow VidmoorPlugin show\n"
                       "type VidmoorForm TextCommand 101\ntype VidmoorForm TextServer 127.0.0.1\n"
                       "click VidmoorForm CommandConnect\nclick VidmoorForm CheckActiv\n"
                       "echo script done\n",
                       work());
  EXPECT_EQ(host.ReadLine(), "script done");
  ASSERT_TRUE(Eventually([&] {
    return ReadHostFile(work() / "stderr.txt").find("feeds channels 1-512") != std::string::npos;
  }));
  OlaSender desk(daemon.port());
  ASSERT_TRUE(desk.Send(1, {{102, 5}}));
  ASSERT_TRUE(desk.Send(1, {{101, 40}}));
  ASSERT_TRUE(Eventually([&] { return !server.Commands().empty(); }));
  EXPECT_EQ(server.Commands(), (std::vector<std::string>{"load  5|"}));
  EXPECT_TRUE(host.Running());

  host.Signal(SIGINT);
  EXPECT_EQ(host.Wait(), 0);
  EXPECT_TRUE(server.Wait()) << "Term closed the media remote's connection";
  EXPECT_EQ(ReadHostFile(work() / "stderr.txt"),
            "dmx-in: universe 1 of OLA on 127.0.0.1:" + std::to_string(daemon.port()) +
                " feeds channels 1-512\n");
}

}  // namespace
}  // namespace qorv::host::testing
