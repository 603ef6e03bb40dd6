#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <functional>

namespace qorv::host {

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) first runs `cleanup` and then ends
// the process as the signal would have. The signals are taken by a thread of its own, so the
// cleanup runs whatever the host is doing at that moment, even waiting for a child.
// Construct it on the main thread before any other thread starts; children started later get
// the signals back (the platform's process start resets them).
class InterruptCleanup {
 public:
  explicit InterruptCleanup(std::function<void()> cleanup);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  static void* Watch(void* self);
  [[noreturn]] void CleanUpAndEnd(int signal_number) const;

  std::function<void()> cleanup_;
  // Set by the destructor before it wakes the watcher: the guarded work is over.
  std::atomic<bool> stopping_{false};
  sigset_t signals_;
  sigset_t old_mask_;
  pthread_t watcher_;
};

}  // namespace qorv::host
