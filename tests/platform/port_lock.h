#pragma once

#include <fcntl.h>
#include <sys/file.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

namespace qorv::testing {

// Holds a fixed TCP port for one test across every test program and run on this machine
// (other build trees may want the same port at the same time), so that the test program's
// other tests need not wait. Waits for the lock file's exclusive lock.
class PortLock {
 public:
  explicit PortLock(uint16_t port)
      : fd_(open((std::filesystem::temp_directory_path() /
                  ("qorv-port-" + std::to_string(port) + ".lock"))
                     .c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_.valid()) flock(fd_.get(), LOCK_EX);
  }

 private:
  platform::UniqueFd fd_;  // closing it releases the lock
};

}  // namespace qorv::testing
