#pragma once

#include <signal.h>

#include <array>

#include "platform/ui/event_loop.h"
#include "platform/unique_fd.h"

namespace qorv::host {

// While it lives, an interrupt (SIGINT, SIGTERM, SIGHUP) does not end the process: it
// becomes an event of the user-interface thread's loop that marks the watch interrupted,
// so the host ends its own way, on that thread. One watch at a time; the signals' earlier
// handling comes back when it goes.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool interrupted() const { return interrupted_; }

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

  platform::UniqueFd read_end_;
  platform::UniqueFd write_end_;
  std::array<struct sigaction, kSignals.size()> earlier_{};
  platform::ui::DescriptorWatch watch_;
  bool interrupted_ = false;
};

}  // namespace qorv::host
