#pragma once

#include <optional>

#include "platform/unique_fd.h"

namespace qorv::platform::process {

// An anonymous pipe; both ends close on exec, so a child gets an end only when it is
// handed over as one of its standard streams.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;

  // Nothing when the system has no descriptors left.
  static std::optional<Pipe> Create();
};

}  // namespace qorv::platform::process
