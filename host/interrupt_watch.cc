/*
 * Turns SIGINT, SIGTERM and SIGHUP into an event loop event: the handler writes one byte into a
 * pipe, and the loop's watch on the read end drains it and marks the watch interrupted. The
 * constructor installs the handlers and keeps the earlier ones; the destructor puts them back.
 */
#include "host/interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace qorv::host {
namespace {

// The handler may only do what is safe in a signal handler: one write to the pipe.
std::atomic<int> wake_fd{-1};

void WakeLoop(int) {
  // write may change errno, and the interrupted code must find its own value.
  const int saved_errno = errno;
  const char byte = 0;
  (void)!write(wake_fd.load(), &byte, 1);
  errno = saved_errno;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  int ends[2];
  // A non-blocking write end keeps the handler from stalling when the pipe is full; a non-blocking
  // read end lets the drain loop end.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot watch for interrupts");
  }
  read_end_.Reset(ends[0]);
  write_end_.Reset(ends[1]);
  // Set before the handlers are installed, so a signal never finds -1 here.
  wake_fd = write_end_.get();
  struct sigaction action {};
  action.sa_handler = WakeLoop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t index = 0; index < kSignals.size(); ++index) {
    sigaction(kSignals[index], &action, &earlier_[index]);
  }
  watch_ = platform::ui::DescriptorWatch(read_end_.get(), POLLIN, [this](short) {
    char bytes[16];
    // Reads until the pipe is empty, so several signals mark the watch once.
    while (read(read_end_.get(), bytes, sizeof bytes) > 0) {
    }
    interrupted_ = true;
  });
}

InterruptWatch::~InterruptWatch() {
  for (size_t index = 0; index < kSignals.size(); ++index) {
    sigaction(kSignals[index], &earlier_[index], nullptr);
  }
  wake_fd = -1;
}

}  // namespace qorv::host
