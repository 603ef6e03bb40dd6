#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/processes/command_watch.h"

namespace qorv::host {

// A user who gives up on a long console command: the first command whose output is read
// and that still runs `after` from its start is ended, as "Abbrechen" in the desktop's
// progress window ends it, and `on_cancel` hears its command line; later commands run
// undisturbed. While it lives it is the process's command watcher.
class TimedCancel : public platform::process::CommandWatcher {
 public:
  TimedCancel(std::chrono::milliseconds after,
              std::function<void(std::string_view command_line)> on_cancel);
  ~TimedCancel() override;
  TimedCancel(const TimedCancel&) = delete;
  TimedCancel& operator=(const TimedCancel&) = delete;

  void Started(std::string_view command_line) override;
  void Output(std::string_view bytes) override;
  void Waiting() override;
  void Ended() override {}

 private:
  using Clock = std::chrono::steady_clock;

  void CancelWhenDue();

  std::chrono::milliseconds after_;
  std::function<void(std::string_view)> on_cancel_;
  Clock::time_point started_;
  std::string command_line_;
  bool done_ = false;
};

}  // namespace qorv::host
