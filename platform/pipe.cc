/*
 * Creates an anonymous pipe with pipe2 and O_CLOEXEC, wrapping each end in a UniqueFd.
 */
#include "platform/pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace qorv::platform::process {

std::optional<Pipe> Pipe::Create() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

}  // namespace qorv::platform::process
