#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qorv::host {

// restore-import [BACKUP] | --help, the prefix already chosen: takes the newest import (or
// the backup named) back and prints what it did. The exit status: 0 when everything was put
// back, 3 when anything could not be.
int RunRestoreImport(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace qorv::host
