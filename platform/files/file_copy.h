#pragma once

#include <filesystem>

// Copying one file's bytes and permission bits between host paths.
namespace qorv::platform::file_copy {

// Follows symlinks. Never creates folders, never copies a file onto itself, and removes a
// target it could not fill. False when `fail_if_exists` and the target exists; throws
// Error(kDiskFull) when the target's file system took no more bytes.
bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool fail_if_exists);

// Copies the rest of `in` onto `out` from their current offsets. False when a read or a
// write failed.
bool CopyBytes(int in, int out);

}  // namespace qorv::platform::file_copy
