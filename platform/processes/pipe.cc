/*
 * Creates close-on-exec pipes and reads them, handing each read to the current WatchedCommand when
 * there is one so that its watcher sees the output.
 */
#include "platform/processes/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/processes/watched_command.h"

namespace qorv::platform::process {

std::optional<Pipe> Pipe::Create() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

ssize_t ReadPipe(int fd, void* buffer, std::size_t size) {
  if (WatchedCommand* watched = WatchedCommand::Current()) return watched->Read(fd, buffer, size);
  ssize_t count;
  do {
    count = read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace qorv::platform::process
