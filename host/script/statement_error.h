#pragma once

#include <stdexcept>

namespace qorv::host {

// A script statement that cannot be run: an unknown statement, bad arguments, or an
// unknown plug-in, form or control. The script reports it and goes on with the next line.
class StatementError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qorv::host
