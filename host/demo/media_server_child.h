#pragma once

#include <optional>
#include <string>

#include "platform/processes/process.h"
#include "platform/unique_fd.h"

namespace qorv::host {

// The stand-in media server of this build, run as a child for the demo: it serves one
// connection on 127.0.0.1:12679 and prints the commands it receives.
class MediaServerChild {
 public:
  // Starts the server and waits until it listens. Throws StatementError with the
  // server's own words when it cannot (the port is taken, the program is missing).
  MediaServerChild();

  // Waits for the server to end, which it does once its connection has closed, and
  // returns what it printed: one command a line.
  std::string Received();

 private:
  std::optional<platform::process::Process> server_;
  platform::UniqueFd output_;
  platform::UniqueFd errors_;
};

}  // namespace qorv::host
