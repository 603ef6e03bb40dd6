#pragma once

#include <sys/stat.h>

namespace qorv::platform {

// The Windows read-only attribute, seen in the owner's write bit. Writes honour it even
// for a user whom the host file system would let write anyway.
inline bool IsReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

}  // namespace qorv::platform
