/*
 * Blocks SIGINT, SIGTERM and SIGHUP on the constructing thread, so threads started later inherit
 * the block, and a watcher thread takes them with sigwait; the destructor sets stopping_, wakes
 * the watcher, joins it, then takes any signal still pending before restoring the old mask.
 */
#include "host/demo/interrupt_cleanup.h"

#include <unistd.h>

#include <system_error>

namespace qorv::host {

InterruptCleanup::InterruptCleanup(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {
  sigemptyset(&signals_);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, signal_number);
  pthread_sigmask(SIG_BLOCK, &signals_, &old_mask_);
  if (const int error = pthread_create(&watcher_, nullptr, &InterruptCleanup::Watch, this)) {
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    throw std::system_error(error, std::generic_category(), "cannot watch for interrupts");
  }
}

InterruptCleanup::~InterruptCleanup() {
  stopping_ = true;
  // The watcher sees stopping_ already set and returns without running the cleanup.
  pthread_kill(watcher_, SIGTERM);
  pthread_join(watcher_, nullptr);
  // An interrupt that came while the watcher was stopping still gets its cleanup.
  const timespec no_wait{};
  if (const int pending = sigtimedwait(&signals_, nullptr, &no_wait); pending > 0) {
    CleanUpAndEnd(pending);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

void* InterruptCleanup::Watch(void* self) {
  const auto& guard = *static_cast<const InterruptCleanup*>(self);
  int signal_number = 0;
  while (sigwait(&guard.signals_, &signal_number) != 0) {
  }
  if (!guard.stopping_) guard.CleanUpAndEnd(signal_number);
  return nullptr;
}

void InterruptCleanup::CleanUpAndEnd(int signal_number) const {
  cleanup_();
  signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
  // Reached only if the raised signal did not end the process; for SIGTERM (15) the status is 143.
  _exit(128 + signal_number);
}

}  // namespace qorv::host
