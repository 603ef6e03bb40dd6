#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/dmx_in/ola_link.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/prefix_builder.h"
#include "platform/ui/event_loop.h"
#include "tests/host/dmx_in/foreign_peer.h"
#include "tests/host/dmx_in/ola_daemon.h"
#include "tests/host/host_test_support.h"
#include "tests/mediaremote/media_server_process.h"
#include "tests/platform/port_lock.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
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

// The processor time a process has used so far, in clock ticks.
long ProcessorTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which ends with the last ")": state is the first,
  // user and system time the 12th and 13th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0;
  long system = 0;
  for (int index = 1; index <= 13 && fields >> field; ++index) {
    if (index == 12) user = std::stol(field);
    if (index == 13) system = std::stol(field);
  }
  return user + system;
}

// qorv-host run with DMX from OLA: the script plays the media remote against the stand-in
// media server, the host goes on taking frames after the script's last statement, and an
// interrupt ends it as the end of a script does, the plug-ins terminated.
class DmxInRunTest : public PrefixTest {
 protected:
  void SetUp() override {
    PrefixBuilder(BuiltPrograms()).Build();
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(daemon.running()) << daemon.Log();
  }

  const qorv::testing::PortLock port_lock{12679};
  vidmoor::testing::MediaServerProcess server{work() / "received.txt"};
  OlaDaemon daemon{FreeLoopbackPort()};
};

// qorv-host run with DMX input where no daemon is reached.
class DmxInWithoutDaemonTest : public PrefixTest {
 protected:
  void SetUp() override { PrefixBuilder(BuiltPrograms()).Build(); }
};

TEST_F(DmxInRunTest, RunTakesFramesAfterTheScriptUntilInterrupted) {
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

// A port where something else answers: the host leaves every connection it cannot prove to
// be a daemon, says so once, tries again every two seconds and uses next to no processor
// time meanwhile, whatever the peer does.
TEST_F(DmxInWithoutDaemonTest, APortWhereNoDaemonAnswersIsLeftSaidOnceAndTriedAgainQuietly) {
  struct Case {
    ForeignPeer::Manner manner;
    std::string name;
  };
  const Case cases[] = {{ForeignPeer::Manner::kGreets, "greets"},
                        {ForeignPeer::Manner::kStaysSilent, "silent"},
                        {ForeignPeer::Manner::kClosesAtOnce, "closes"},
                        {ForeignPeer::Manner::kBeginsAMessage, "stalls"}};
  // The hosts run side by side.
  std::vector<std::unique_ptr<ForeignPeer>> peers;
  std::vector<std::unique_ptr<RunningQorvHost>> hosts;
  for (const Case& c : cases) {
    peers.push_back(std::make_unique<ForeignPeer>(c.manner));
    ASSERT_NE(peers.back()->port(), 0);
    fs::create_directories(work() / c.name);
    hosts.push_back(std::make_unique<RunningQorvHost>(
        std::vector<std::string>{"--prefix", prefix().string(), "run", "--dmx-in",
                                 "ola:1@" + std::to_string(peers.back()->port()), "-"},
        "echo script done\n", work() / c.name));
  }
  const auto said = [&](size_t index) {
    return "dmx-in: the program on 127.0.0.1:" + std::to_string(peers[index]->port()) +
           " takes the connection but does not answer as an OLA daemon (universe 1); is the "
           "port right? olad's is 9010 unless started with -r PORT; trying again every 2 s\n";
  };
  const auto err = [&](size_t index) {
    return ReadHostFile(work() / cases[index].name / "stderr.txt");
  };
  struct Mark {
    int attempts;
    long ticks;
    std::chrono::steady_clock::time_point when;
  };
  std::vector<Mark> marks;
  for (size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].name);
    EXPECT_EQ(hosts[index]->ReadLine(), "script done");
    ASSERT_TRUE(Eventually([&] { return err(index) == said(index); })) << err(index);
    marks.push_back({peers[index]->accepted(), ProcessorTicks(hosts[index]->pid()),
                     std::chrono::steady_clock::now()});
  }
  // From the first leaving to the next attempt and beyond, at least two seconds each.
  for (size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].name);
    ForeignPeer& peer = *peers[index];
    ASSERT_TRUE(Eventually([&] { return peer.accepted() > marks[index].attempts; }));
    ASSERT_TRUE(Eventually([&] { return peer.accepted() >= 3; }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - marks[index].when).count();
    const double share =
        static_cast<double>(ProcessorTicks(hosts[index]->pid()) - marks[index].ticks) /
        (seconds * static_cast<double>(sysconf(_SC_CLK_TCK)));
    // The host wakes a few times an attempt; a busy loop, even one that a loaded machine
    // gives a tenth of a core, shows.
    EXPECT_LT(share, 0.03) << "of a core over " << seconds << " s";
    EXPECT_EQ(err(index), said(index)) << "said once, over three attempts";
    hosts[index]->Signal(SIGINT);
    EXPECT_EQ(hosts[index]->Wait(), 0);
  }
}

// The desk's values count from the end of the script: what the desk held before (play on the
// command channel) reaches the active media remote once, however long the script took, and a
// parameter set in one frame serves the command of a later one.
TEST_F(DmxInRunTest, WhatTheDeskHoldsWhenTheScriptEndsReachesThePlugInsOnce) {
  // The daemon keeps a universe's values only while something uses it, as a desk's patched
  // input port does; here another client registered for it.
  OlaLink patch(daemon.port(), {{1, 0}},
                {.on_frame = [](int, std::span<const uint8_t>) {},
                 .after_read = [] {},
                 .report = [](const std::string&) {}});
  patch.Start();
  ASSERT_TRUE(Eventually([&] {
    platform::ui::DoEventsWaiting(0);
    return patch.registered();
  }));
  OlaSender desk(daemon.port());
  ASSERT_TRUE(desk.Send(1, {{101, 60}}));

  RunningQorvHost host(
      {"--prefix", prefix().string(), "run", "--dmx-in", "ola:1@" + std::to_string(daemon.port()),
       "-"},
      "load VidmoorPlugin\nwindow VidmoorPlugin show\ntype VidmoorForm TextCommand 101\n"
      "type VidmoorForm TextServer 127.0.0.1\nclick VidmoorForm CommandConnect\nwait 300\n"
      "click VidmoorForm CheckActiv\necho script done\n",
      work());
  EXPECT_EQ(host.ReadLine(), "script done");
  ASSERT_TRUE(Eventually([&] { return !server.Commands().empty(); }));
  ASSERT_TRUE(desk.Send(1, {{102, 7}}));
  ASSERT_TRUE(desk.Send(1, {{101, 40}}));
  ASSERT_TRUE(Eventually([&] { return server.Commands().size() >= 2; }));
  EXPECT_EQ(server.Commands(), (std::vector<std::string>{"play|", "load  7|"}));
  host.Signal(SIGINT);
  EXPECT_EQ(host.Wait(), 0);
}

// A script that fails ends the run with its status at once, DMX input or not, and the error
// for a plug-in's misspelt name lists those installed.
TEST_F(DmxInWithoutDaemonTest, AFailedScriptEndsTheRunAtOnce) {
  RunningQorvHost host({"--prefix", prefix().string(), "run", "--dmx-in",
                        "ola:1@" + std::to_string(FreeLoopbackPort()), "-"},
                       "load VidmorPlugin\necho after the error\n", work());
  EXPECT_EQ(host.ReadLine(), "after the error");
  EXPECT_EQ(host.Wait(), 1);
  EXPECT_EQ(ReadHostFile(work() / "stderr.txt"),
            "line 1: load VidmorPlugin: the prefix has no "
            "C:\\Program Files\\Quorvane\\Plugins\\VidmorPlugin.dll; the installed plug-ins are "
            "Carrovan, VidmoorPlugin\n");
}

}  // namespace
}  // namespace qorv::host::testing
