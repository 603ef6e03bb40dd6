#pragma once

// The flags a Linux file system keeps beside a file's mode (immutable, append-only, ...). A
// file on NTFS carries none of them, and an archive may bring them.
namespace qorv::platform::file_flags {

// Clears the flags of the open file or folder that a user sets (chattr): immutable,
// append-only, no-dump and the like; flags the file system manages itself stay. True when
// none of them is left, also where the file system keeps no flags at all.
bool Clear(int fd);

}  // namespace qorv::platform::file_flags
