/*
 * Watches one child command for a CommandWatcher that is installed process-wide. Prepare moves an
 * uncaptured standard error onto a pipe of its own, and Started records the child and makes it the
 * current command. While the caller waits, Read and AwaitEnd poll the caller's stream and that
 * pipe together, so error text and idle ticks reach the watcher. The watcher, the current command
 * and the cancellation flag are shared file-wide state. CancelCurrentCommand kills the current
 * child, and TakeCancellation reports that once.
 */
#include "platform/processes/watched_command.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace qorv::platform::process {
namespace {

using Clock = std::chrono::steady_clock;

// How often the end of a child is looked for once the caller waits for it.
constexpr int kEndCheckMilliseconds = 10;
constexpr size_t kErrorChunk = 1024;

// Set by SetCommandWatcher; while it is null, Prepare returns nothing, so no watch can exist.
CommandWatcher* installed_watcher = nullptr;
// Cleared by the destructor of the command it points to, so it does not outlive that command.
WatchedCommand* current_command = nullptr;
// Set by CancelCurrentCommand and cleared by the TakeCancellation call that reads it.
bool cancelled = false;

// Ended, but left for the caller to reap. A child that cannot be asked about counts as ended.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  int result;
  do {
    // WNOWAIT leaves the child waitable, so the caller's own wait still reaps it and gets its
    // status; with WNOHANG a child still running leaves si_pid at zero.
    result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result < 0 && errno == EINTR);
  return result < 0 || info.si_pid == pid;
}

}  // namespace

void SetCommandWatcher(CommandWatcher* watcher) { installed_watcher = watcher; }

std::unique_ptr<WatchedCommand> WatchedCommand::Prepare(Stdio& stdio) {
  // When both are negative, the caller reads neither stream, so there would be nothing to serve
  // while it waits.
  if (installed_watcher == nullptr || (stdio.output < 0 && stdio.error < 0)) return nullptr;
  std::optional<Pipe> errors;
  if (stdio.error == kNullStream) {
    errors = Pipe::Create();
    // The watch keeps this write end only until Started, since the spawned child inherits its own
    // copy.
    if (errors) stdio.error = errors->write_end.get();
  }
  return std::unique_ptr<WatchedCommand>(new WatchedCommand(*installed_watcher, std::move(errors)));
}

WatchedCommand::WatchedCommand(CommandWatcher& watcher, std::optional<Pipe> errors)
    : watcher_(watcher), errors_(std::move(errors)) {}

WatchedCommand::~WatchedCommand() {
  if (current_command == this) current_command = nullptr;
  // A positive pid means Started ran, so Ended pairs with the Started the watcher heard.
  if (pid_ > 0) watcher_.Ended();
}

void WatchedCommand::Started(pid_t pid, std::string_view command_line) {
  // Closing this copy lets the pipe reach end of file once the child closes its copy; otherwise
  // DrainErrors would never read zero.
  if (errors_) errors_->write_end.Reset();
  pid_ = pid;
  current_command = this;
  watcher_.Started(command_line);
}

WatchedCommand* WatchedCommand::Current() { return current_command; }

void WatchedCommand::Kill() const {
  if (pid_ <= 0) return;
  if (getpgid(pid_) == pid_) {
    killpg(pid_, SIGKILL);
  } else {
    kill(pid_, SIGKILL);
  }
}

bool CancelCurrentCommand() {
  if (current_command == nullptr) return false;
  current_command->Kill();
  cancelled = true;
  return true;
}

bool TakeCancellation() { return std::exchange(cancelled, false); }

ssize_t WatchedCommand::Read(int fd, void* buffer, size_t size) {
  // Loops tick by tick until fd is readable, hung up or poll fails, so the read below returns
  // data, end of file or the error without blocking long.
  while (!ServeOnce(fd, kWatchTickMilliseconds)) {
  }
  ssize_t count;
  do {
    count = read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count > 0) watcher_.Output({static_cast<const char*>(buffer), static_cast<size_t>(count)});
  return count;
}

void WatchedCommand::AwaitEnd() {
  auto last_tick = Clock::now();
  while (!HasEnded(pid_)) {
    ServeOnce(-1, kEndCheckMilliseconds);
    if (Clock::now() - last_tick >= std::chrono::milliseconds(kWatchTickMilliseconds)) {
      watcher_.Waiting();
      last_tick = Clock::now();
    }
  }
  // Text written just before the end may still sit in the pipe; each zero-timeout poll drains one
  // chunk until nothing is ready or the pipe is closed.
  while (errors_ && errors_->read_end.valid() && ServeOnce(errors_->read_end.get(), 0)) {
    DrainErrors();
  }
}

bool WatchedCommand::ServeOnce(int fd, int timeout_milliseconds) {
  pollfd descriptors[2];
  nfds_t count = 0;
  if (fd >= 0) descriptors[count++] = {fd, POLLIN, 0};
  const nfds_t errors_at = count;
  // When fd is the error pipe itself, it is polled only once, as fd.
  const bool errors_open = errors_ && errors_->read_end.valid() && errors_->read_end.get() != fd;
  if (errors_open) descriptors[count++] = {errors_->read_end.get(), POLLIN, 0};
  const int ready = poll(descriptors, count, timeout_milliseconds);
  if (ready < 0) return errno != EINTR && fd >= 0;  // the read that follows reports it
  if (ready == 0) {
    // Only a full-tick wait is reported here; AwaitEnd's short checks count their ticks by the
    // clock instead.
    if (timeout_milliseconds == kWatchTickMilliseconds) watcher_.Waiting();
    return false;
  }
  if (errors_open && descriptors[errors_at].revents != 0) DrainErrors();
  return fd >= 0 && descriptors[0].revents != 0;
}

void WatchedCommand::DrainErrors() {
  char buffer[kErrorChunk];
  ssize_t count;
  do {
    count = read(errors_->read_end.get(), buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count > 0) {
    watcher_.Output({buffer, static_cast<size_t>(count)});
  } else {
    // End of file or an error closes the read end, so later polls leave the pipe out.
    errors_->read_end.Reset();
  }
}

}  // namespace qorv::platform::process
