/*
 * Ends one long console command after a set time, checking the clock whenever the watched command
 * gives output or waits.
 */
#include "host/timed_cancel.h"

#include <utility>

namespace qorv::host {

namespace process = platform::process;

TimedCancel::TimedCancel(std::chrono::milliseconds after,
                         std::function<void(std::string_view)> on_cancel)
    : after_(after), on_cancel_(std::move(on_cancel)) {
  process::SetCommandWatcher(this);
}

TimedCancel::~TimedCancel() { process::SetCommandWatcher(nullptr); }

void TimedCancel::Started(std::string_view command_line) {
  started_ = Clock::now();
  command_line_ = command_line;
}

void TimedCancel::Output(std::string_view) { CancelWhenDue(); }

void TimedCancel::Waiting() { CancelWhenDue(); }

void TimedCancel::CancelWhenDue() {
  if (done_ || Clock::now() - started_ < after_) return;
  // done_ is set only when cancelling succeeds, so a failed attempt is retried at the next check,
  // and once set no later command is touched.
  done_ = process::CancelCurrentCommand();
  if (done_) on_cancel_(command_line_);
}

}  // namespace qorv::host
