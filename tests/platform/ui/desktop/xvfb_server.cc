/*
 * Starts a private Xvfb for the tests and points DISPLAY at it. The constructor finds the program
 * on PATH, spawns it with -displayfd on a pipe, reads back the display number it writes, then
 * saves DISPLAY and overrides it. Any failure stops there with a reason in why_; pid_ is kept
 * whenever the spawn succeeded, even if no number came back. The destructor first restores or
 * clears DISPLAY, then terminates and reaps the server.
 */
#include "tests/platform/ui/desktop/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

extern char** environ;

namespace qorv::testing {
namespace {

constexpr int kStartTimeoutMilliseconds = 15000;

// Tries each PATH entry in order for an executable Xvfb, and /usr/bin when PATH is unset. For
// "/a:/b", start 0 gives "/a", start 3 gives "/b", and start 6 ends the loop. An empty result
// means not found.
std::filesystem::path FindXvfb() {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / "Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The display number Xvfb writes once it accepts connections, or "".
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  // Each byte waits up to the start timeout. The loop stops at the newline, at end of file or on a
  // timeout, and returns whatever digits came so far.
  while (poll(&ready, 1, kStartTimeoutMilliseconds) > 0) {
    char c;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  return number;
}

}  // namespace

XvfbServer::XvfbServer() {
  const std::filesystem::path xvfb = FindXvfb();
  if (xvfb.empty()) {
    why_ = "Xvfb is not installed";
    return;
  }
  int ends[2];
  if (pipe(ends) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  // The read end is close-on-exec so Xvfb does not inherit it. The write end must stay
  // inheritable, because its number is passed as -displayfd.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> arguments{xvfb.string(), "-displayfd", std::to_string(ends[1]),
                                     "-screen",     "0",          "1600x1200x24",
                                     "-nolisten",   "tcp"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Xvfb's own output and error text are discarded.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end at once, so the read sees end of file if Xvfb exits without
  // writing a number.
  close(ends[1]);
  if (error != 0) {
    pid_ = -1;
    why_ = "Xvfb could not be started";
    close(ends[0]);
    return;
  }
  const std::string number = ReadDisplayNumber(ends[0]);
  close(ends[0]);
  if (number.empty()) {
    why_ = "Xvfb named no display";
    return;
  }
  display_ = ":" + number;
  // The previous DISPLAY is saved so the destructor can put it back.
  if (const char* old = getenv("DISPLAY")) {
    had_display_ = true;
    old_display_ = old;
  }
  setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (had_display_) {
    setenv("DISPLAY", old_display_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  // waitpid is retried when a signal interrupts it, so the terminated server is reaped rather than
  // left as a zombie.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace qorv::testing
