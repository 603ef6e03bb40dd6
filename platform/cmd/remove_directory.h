#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qorv::platform::cmd {

// rmdir [/S] [/Q] folder: removes an empty folder, or with /S the folder and everything in
// it, as much as it can (tree_removal::RemoveTree). Symbolic links inside are removed, never
// followed; an empty or blank name and a drive's root are refused. Returns the exit status,
// non-zero when anything is left; a failure is reported on `error`.
int RemoveDirectory(const std::vector<std::string>& words, std::ostream& error);

}  // namespace qorv::platform::cmd
