#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/processes/command_watch.h"
#include "platform/processes/pipe.h"
#include "platform/processes/process.h"

namespace qorv::platform::process {

// One child the command watcher hears, from its start until it is waited for or let go.
// Only the latest one is heard: the command runner waits for one child at a time.
class WatchedCommand {
 public:
  // Nothing when no watcher is set or the caller reads none of the child's streams. Else
  // an uncaptured standard error is moved onto a pipe of the watch's own.
  static std::unique_ptr<WatchedCommand> Prepare(Stdio& stdio);
  ~WatchedCommand();
  WatchedCommand(const WatchedCommand&) = delete;
  WatchedCommand& operator=(const WatchedCommand&) = delete;

  // The child runs: the watch gives up its copy of the error pipe's write end.
  void Started(pid_t pid, std::string_view command_line);
  // Serves the error pipe and the watcher's ticks until the child has ended, leaving it
  // to be reaped by the caller.
  void AwaitEnd();

  // The command heard now, or nullptr.
  static WatchedCommand* Current();
  // Kills the child's process group when it leads one, else the child alone.
  void Kill() const;
  // Reads `fd` as read(2) does, serving the error pipe and ticks while nothing arrives.
  ssize_t Read(int fd, void* buffer, size_t size);

 private:
  WatchedCommand(CommandWatcher& watcher, std::optional<Pipe> errors);
  // Waits up to that long for `fd` (when negative, only for the error pipe) and hears what
  // the error pipe brings; true when `fd` is ready. A whole tick without news is heard.
  bool ServeOnce(int fd, int timeout_milliseconds);
  void DrainErrors();

  CommandWatcher& watcher_;
  std::optional<Pipe> errors_;
  pid_t pid_ = -1;
};

}  // namespace qorv::platform::process
