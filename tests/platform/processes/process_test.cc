#include "platform/processes/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/processes/pipe.h"
#include "tests/platform/descriptors.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::process {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = R"(C:\Program Files\Test Tools\child.exe)";

struct ChildState {
  pid_t pid;
  char state;  // 'Z' once ended and not reaped
};

std::vector<ChildState> Children() {
  std::vector<ChildState> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    if (parent == getpid()) children.push_back({std::stoi(entry.path().filename()), state});
  }
  return children;
}

bool AllChildrenEnded() {
  std::vector<ChildState> children = Children();
  return std::all_of(children.begin(), children.end(),
                     [](const ChildState& child) { return child.state == 'Z'; });
}

// What /proc/<pid>/stat says of a process's place among sessions and terminals.
struct ProcessPlace {
  pid_t pid;
  pid_t group;
  pid_t session;
  int terminal;  // the controlling terminal's device number, 0 for none
};

ProcessPlace PlaceIn(const std::string& stat_line) {
  // pid (name) state ppid pgrp session tty_nr ...
  std::istringstream rest(stat_line.substr(stat_line.rfind(')') + 2));
  ProcessPlace place{std::stoi(stat_line), 0, 0, 0};
  char state;
  pid_t parent;
  rest >> state >> parent >> place.group >> place.session >> place.terminal;
  return place;
}

// A signal set that /proc/<pid>/status shows (SigBlk, SigIgn, ...): bit n - 1 for signal n.
uint64_t SignalSet(const std::string& status, const std::string& name) {
  const size_t at = status.find("\n" + name + ":\t");
  return at == std::string::npos ? ~uint64_t{0}
                                 : std::stoull(status.substr(at + name.size() + 3), nullptr, 16);
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { prefix_.Link("Program Files/Test Tools/child.exe", QORV_TEST_CHILD); }

  struct Result {
    std::string output;
    int status;
  };

  Result Run(const std::string& command_line) {
    std::optional<Pipe> pipe = Pipe::Create();
    Process child = Process::Start(command_line, {kNullStream, pipe->write_end.get(), kNullStream});
    pipe->write_end.Reset();
    std::string output = testing::ReadToEnd(pipe->read_end.get());
    return {output, child.Wait()};
  }

  testing::ScratchPrefix prefix_;
};

TEST_F(ProcessTest, ChildGetsSplitAndMappedArguments) {
  fs::create_directories(prefix_.drive_c() / "Data");
  Result result = Run(std::string(kChild) + R"( args "a b" C:\data\x.txt "say ""hi""" tail\)");
  EXPECT_EQ(result.output,
            "a b\n" + (prefix_.drive_c() / "Data/x.txt").string() + "\nsay \"hi\"\ntail\\\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(ProcessTest, ChildSeesItsHostPathAsArgumentZero) {
  EXPECT_EQ(Run(std::string(kChild) + " argv0").output,
            (prefix_.drive_c() / "Program Files/Test Tools/child.exe").string());
}

TEST_F(ProcessTest, ChildGetsCommandLineAndPrefixInItsEnvironment) {
  std::string line = std::string(kChild) + R"(  env   QORV_CMDLINE "quoted")";
  EXPECT_EQ(Run(line).output, line);
  testing::ScopedEnvironment environment;
  environment.Set("QORV_CMDLINE", "stale");
  EXPECT_EQ(Run(std::string(kChild) + " env QORV_PREFIX").output, prefix_.prefix().string());
  EXPECT_EQ(Run(std::string(kChild) + " env QORV_CMDLINE").output,
            std::string(kChild) + " env QORV_CMDLINE");
}

// The text filters run in the locale of the ANSI code page that the prefix holds, as they run
// in the user's locale on Windows; without it, in C. Every other program handles file names,
// which are UTF-8 on our disk, and runs in C.UTF-8.
TEST_F(ProcessTest, ChildRunsInTheLocaleOfItsProgram) {
  struct Case {
    const char* program;
    bool text_filter;
  };
  const Case cases[] = {{"tr.exe", true},     {"CAT.EXE", true},     {"sed", true},
                        {"child.exe", false}, {"bsdtar.exe", false}, {"unzip.exe", false},
                        {"zip.exe", false},   {"tr.exe.bak", false}, {"str.exe", false}};
  testing::ScopedEnvironment environment;
  environment.Set("LC_ALL", "stale");
  environment.Set("LOCPATH", "/stale");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    if (!fs::exists(fs::symlink_status(prefix_.drive_c() / "Program Files/Test Tools" / c.program)))
      prefix_.Link(fs::path("Program Files/Test Tools") / c.program, QORV_TEST_CHILD);
    const std::string program = std::string(R"("C:\Program Files\Test Tools\)") + c.program + "\"";
    const std::string locale = program + " env LC_ALL";
    const std::string locpath = program + " env LOCPATH";
    const std::string ansi_locale = c.text_filter ? "de_DE.CP1252" : "C.UTF-8";
    const std::string ansi_locpath =
        c.text_filter ? (prefix_.prefix() / "locale").string() : "<unset>";
    environment.Unset("QORV_ACP");
    fs::remove_all(prefix_.prefix() / "locale");
    EXPECT_EQ(Run(locale).output, c.text_filter ? "C" : "C.UTF-8");
    EXPECT_EQ(Run(locpath).output, "<unset>");
    fs::create_directories(prefix_.prefix() / "locale" / "de_DE.CP1252");
    EXPECT_EQ(Run(locale).output, ansi_locale);
    EXPECT_EQ(Run(locpath).output, ansi_locpath);
    environment.Set("QORV_ACP", "65001");
    EXPECT_EQ(Run(locale).output, "C.UTF-8");
    EXPECT_EQ(Run(locpath).output, "<unset>");
  }
}

TEST_F(ProcessTest, ChildInheritsOnlyItsThreeStreams) {
  int leaky = dup(STDERR_FILENO);  // without close-on-exec
  Result result = Run(std::string(kChild) + " fds");
  close(leaky);
  EXPECT_EQ(result.output, "0\n1\n2\n");
}

TEST_F(ProcessTest, ChildInputIsEmpty) {
  EXPECT_EQ(Run(std::string(kChild) + " stdin").output, "0");
}

// A hidden console program has no console: started from a terminal, it still has none to
// ask for a password on, and it leads a process group of its own. That holds for a host
// leading the terminal's session and for the command interpreter started from a shell there
// (a member of the session, its children meant for its group).
TEST_F(ProcessTest, ChildHasNoTerminalEvenWhenTheStarterHasOne) {
  const auto child_without_terminal = [this](bool own_group) {
    const ProcessPlace place = PlaceIn(Run("cat /proc/self/stat").output);
    if (place.terminal != 0) _exit(1);
    if (own_group && (place.session != place.pid || place.group != place.pid)) _exit(2);
    return 0;
  };
  const pid_t starter = fork();
  if (starter == 0) {
    // A session of its own whose controlling terminal is a new pseudo-terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (setsid() < 0 || master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
    if (open(ptsname(master), O_RDWR) < 0 || open("/dev/tty", O_RDONLY) < 0) _exit(11);
    child_without_terminal(true);
    const pid_t from_shell = fork();
    if (from_shell == 0) {
      StartChildrenInThisGroup();
      _exit(child_without_terminal(false));
    }
    int status = 0;
    if (waitpid(from_shell, &status, 0) != from_shell || !WIFEXITED(status)) _exit(12);
    _exit(WEXITSTATUS(status));
  }
  int status = 0;
  ASSERT_EQ(waitpid(starter, &status, 0), starter);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child had the terminal; 2: it shared a group";
}

// A host run under nohup, or from a script that ignores TERM, or blocking signals while it
// waits for them (the demo), starts its tools as a fresh program starts: a hung tool still
// ends on TERM, INT or HUP.
TEST_F(ProcessTest, ChildStartsWithDefaultSignalHandlingAndNothingBlocked) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_hup {};
  struct sigaction old_term {};
  sigaction(SIGHUP, &ignore, &old_hup);
  sigaction(SIGTERM, &ignore, &old_term);
  sigset_t blocked;
  sigset_t old_mask;
  sigemptyset(&blocked);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &old_mask);
  const std::string status = Run("cat /proc/self/status").output;
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);

  // The standard signals, 1 to 31; glibc keeps the two above them for itself.
  constexpr uint64_t kStandardSignals = (uint64_t{1} << 31) - 1;
  EXPECT_EQ(SignalSet(status, "SigBlk") & kStandardSignals, 0u) << status;
  EXPECT_EQ(SignalSet(status, "SigIgn") & kStandardSignals, 0u) << status;
}

// A signal the host handles while it waits for a tool (a timer, a child's end elsewhere)
// interrupts the wait, not the tool: the tool's own exit status comes back.
TEST_F(ProcessTest, ASignalDuringTheWaitKeepsTheExitStatus) {
  struct sigaction handled {};
  handled.sa_handler = [](int) {};  // no SA_RESTART: the wait is interrupted
  struct sigaction old {};
  sigaction(SIGUSR1, &handled, &old);
  Process child =
      Process::Start(std::string(kChild) + " interrupt-wait " + std::to_string(SIGUSR1), {});
  const int status = child.Wait();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(status, 7);
}

// A command interpreter the platform started, leading a session of its own, keeps what it
// starts in its process group: ending that group ends the whole command.
TEST_F(ProcessTest, ACommandInterpretersChildrenJoinItsGroup) {
  const pid_t interpreter = fork();
  if (interpreter == 0) {
    if (setsid() < 0) _exit(10);
    StartChildrenInThisGroup();
    const ProcessPlace place = PlaceIn(Run("cat /proc/self/stat").output);
    _exit(place.group == getpid() && place.session == getpid() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(interpreter, &status, 0), interpreter);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child started a group of its own";
}

TEST_F(ProcessTest, ChildStartsASessionAndAGroupOfItsOwn) {
  const ProcessPlace place = PlaceIn(Run("cat /proc/self/stat").output);
  EXPECT_EQ(place.session, place.pid);
  EXPECT_EQ(place.group, place.pid);
  EXPECT_EQ(place.terminal, 0);
}

// A tool that runs wild fails instead of taking the machine's memory; a real tool's needs
// fit well within the bound.
TEST_F(ProcessTest, ChildAddressSpaceIsBoundedGenerously) {
#ifdef QORV_SANITIZE
  GTEST_SKIP() << "sanitizer builds start children unbounded: their shadow memory needs terabytes";
#endif
  EXPECT_EQ(Run(std::string(kChild) + " allocate 5120").output, "refused");
  EXPECT_EQ(Run(std::string(kChild) + " allocate 1024").output, "allocated");
  // This process keeps its own address space.
  void* block = std::malloc(std::size_t{5} << 30);
  EXPECT_NE(block, nullptr);
  std::free(block);
}

TEST_F(ProcessTest, WaitReturnsTheExitStatus) {
  for (int status : {0, 3, 255}) {
    EXPECT_EQ(Run(std::string(kChild) + " exit " + std::to_string(status)).status, status);
  }
}

TEST_F(ProcessTest, WaitReturnsTheSignalThatEndedTheChild) {
  for (int signal_number : {SIGKILL, SIGTERM}) {
    EXPECT_EQ(Run(std::string(kChild) + " signal " + std::to_string(signal_number)).status,
              128 + signal_number);
  }
}

TEST_F(ProcessTest, ProgramThatCannotStartIsAStartFailure) {
  testing::ScratchPrefix::Write(prefix_.drive_c() / "not_executable.exe", "text");
  const std::pair<std::string, int> cases[] = {
      {R"(C:\missing\tool.exe -x)", kFileNotFound},
      {"no-such-program-anywhere", kFileNotFound},
      {R"(C:\not_executable.exe)", kPathFileAccess},
  };
  for (const auto& [line, number] : cases) {
    std::size_t before = testing::OpenDescriptorCount();
    try {
      Process::Start(line, {});
      ADD_FAILURE() << line << " started";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), number) << line;
    }
    EXPECT_EQ(testing::OpenDescriptorCount(), before) << line;
  }
}

TEST_F(ProcessTest, ChildrenNotWaitedForAreReaped) {
  StartDetached(std::string(kChild) + " exit 0");
  { Process dropped = Process::Start(std::string(kChild) + " exit 0", {}); }
  for (int polls = 0; !AllChildrenEnded(); ++polls) {
    ASSERT_LT(polls, 3000) << "children still running after a minute";
    usleep(20 * 1000);
  }
  Process::Start(std::string(kChild) + " exit 0", {}).Wait();
  EXPECT_TRUE(Children().empty());
}

}  // namespace
}  // namespace qorv::platform::process
