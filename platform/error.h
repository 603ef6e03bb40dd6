#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

namespace qorv::platform {

// Run-time error numbers the system raises and tests for.
enum ErrorNumber : int {
  kInvalidArgument = 5,  // invalid procedure call or argument
  kOverflow = 6,
  kBadFileName = 52,
  kDiskFull = 61,  // the target's file system takes no more bytes
  kFileNotFound = 53,
  kPathFileAccess = 75,
  kPathNotFound = 76,
  kDialogCancelled = 32755,  // a common dialog closed with Cancel
};

// An error raised inside the system, carrying its number. Entry points of the plug-ins
// turn it into a failure result; callers that must tell errors apart test number().
class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Whether a failed write's errno says that no more bytes fit: a full disk, a full quota or
// the size limit of the process.
inline bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace qorv::platform
