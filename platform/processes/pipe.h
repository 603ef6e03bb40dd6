#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

#include "platform/unique_fd.h"

namespace qorv::platform::process {

// An anonymous pipe; both ends close on exec, so a child gets an end only when it is
// handed over as one of its standard streams.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;

  // Nothing when the system has no descriptors left.
  static std::optional<Pipe> Create();
};

// Reads what the pipe holds, blocking until something arrives or every writer has closed
// it: the count, 0 at its end, -1 with errno on failure; interruptions are retried. While
// a child is heard by the command watcher (command_watch.h), what is read reaches the
// watcher too, and the watcher's ticks run while nothing arrives.
ssize_t ReadPipe(int fd, void* buffer, std::size_t size);

}  // namespace qorv::platform::process
