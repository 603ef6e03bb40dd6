#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace qorv::host {

// The command line of qorv-host, without the program name:
//   init-prefix DIR [--example]
//   [--prefix DIR] run [--dmx-in ola:UNIVERSE[@PORT]]... SCRIPT   (SCRIPT "-" reads
//                  standard input; with --dmx-in it goes on until interrupted)
//   demo [--keep]
//   [--prefix DIR] gui [--prefix DIR] [--dmx-in ola:UNIVERSE[@PORT]]...
//   --help | -h | --version    (printed to `out`)
// Returns the exit status: 0 success, 1 a script statement failed, 2 a usage error,
// 3 the command failed.
int RunHostCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace qorv::host
