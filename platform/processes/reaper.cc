/*
 * Holds the children whose Process was dropped without a wait, behind one mutex, and reaps each
 * one that has ended whenever ReapEnded runs.
 */
#include "platform/processes/reaper.h"

#include <sys/wait.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace qorv::platform::process::reaper {
namespace {

std::mutex adopted_mutex;
std::vector<pid_t> adopted;

bool HasEnded(pid_t child) {
  int status;
  pid_t result = waitpid(child, &status, WNOHANG);
  return result == child || result < 0;  // < 0: already reaped elsewhere
}

}  // namespace

void Adopt(pid_t child) {
  std::lock_guard lock(adopted_mutex);
  adopted.push_back(child);
}

void ReapEnded() {
  std::lock_guard lock(adopted_mutex);
  // Ended children leave the list; those still running stay for a later call.
  std::erase_if(adopted, HasEnded);
}

}  // namespace qorv::platform::process::reaper
