#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qorv::platform::cmd {

// move [/Y] source destination: moves the files (never folders) that the source names,
// whose last part may hold wildcards, into an existing destination folder, replacing files
// of the same name; a single file may instead be renamed to a new name in an existing
// folder. The destination is never created. Returns the exit status; failures are
// reported on `error`.
int MoveFiles(const std::vector<std::string>& words, std::ostream& error);

}  // namespace qorv::platform::cmd
