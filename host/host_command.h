#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace qorv::host {

// The command line of qorv-host, without the program name:
//   init-prefix DIR [--example]
//   [--prefix DIR] run SCRIPT      (SCRIPT "-" reads standard input)
//   demo [--keep]
//   [--prefix DIR] gui [--prefix DIR]
//   --help | -h | --version    (printed to `out`)
// Returns the exit status: 0 success, 1 a script statement failed, 2 a usage error,
// 3 the command failed.
int RunHostCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace qorv::host
