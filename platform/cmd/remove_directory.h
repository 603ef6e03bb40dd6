#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qorv::platform::cmd {

// rmdir [/S] [/Q] folder: removes an empty folder, or with /S the folder and everything in
// it. Symbolic links inside are removed, never followed; a drive's root is refused.
// Returns the exit status; a failure is reported on `error`.
int RemoveDirectory(const std::vector<std::string>& words, std::ostream& error);

}  // namespace qorv::platform::cmd
