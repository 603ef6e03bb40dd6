#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qorv::platform::cmd {

// move [/Y] source destination: moves the files (never folders) that the source names,
// whose last part may hold wildcards, into an existing destination folder; a single file
// may instead be renamed to a new name in an existing folder. With /Y a file of the same
// name is replaced unless it is read-only ("access denied"); without /Y it stays. A
// symbolic link or other special entry is never moved, and of two sources whose names
// differ only in letter case only the first is moved. The destination is never created.
// Returns 0 when every matching file was moved; each failure is reported on `error`.
int MoveFiles(const std::vector<std::string>& words, std::ostream& error);

}  // namespace qorv::platform::cmd
