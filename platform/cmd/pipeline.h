#pragma once

#include <ostream>
#include <string_view>

namespace qorv::platform::cmd {

// Runs two program command lines with the first one's output as the second one's input;
// the second writes to this process's own output. Returns the second one's exit status.
int RunPipeline(std::string_view first, std::string_view second, std::ostream& error);

}  // namespace qorv::platform::cmd
