/*
 * Closes owned descriptors and writes whole buffers to a descriptor.
 */
#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace qorv::platform {

void UniqueFd::Reset(int fd) {
  // The old descriptor is closed before the new one is taken, and close's result is ignored.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
  // fd_ is cleared first, so the destructor never closes this descriptor again, even when close
  // fails.
  const int fd = std::exchange(fd_, -1);
  return fd >= 0 && close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace qorv::platform
