/*
 * Copies a regular file between host paths: Copy checks both ends, opens the target, moves the
 * bytes with CopyBytes, then sets the permission bits, removing the target on any failure.
 * CopyBytes uses copy_file_range and falls back to read/write only when the very first call is
 * refused.
 */
#include "platform/files/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/files/file_mode.h"
#include "platform/unique_fd.h"

namespace qorv::platform::file_copy {
namespace {

// Reads 64 KiB at a time until read returns 0; WriteAll completes each chunk's short writes.
bool CopyByReadWrite(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t count = read(in, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(count)))) return false;
  }
}

// Device and inode identify the file itself, so a second path or a symlink to the source compares
// equal.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// copy_file_range stays in the kernel; some file systems refuse it before the first byte.
bool CopyBytes(int in, int out) {
  bool first = true;
  for (;;) {
    // Asks for up to 1 GiB per call; 0 means the source is exhausted.
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && first) return CopyByReadWrite(in, out);
    if (copied < 0) return false;
    if (copied == 0) return true;
    first = false;
  }
}

bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool fail_if_exists) {
  // Non-blocking opens, so that a named pipe on either side cannot stall the copy.
  UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat source;
  if (!in.valid() || fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode)) return false;
  struct stat target;
  bool exists = stat(to.c_str(), &target) == 0;
  if (exists && (fail_if_exists || SameFile(source, target) || IsReadOnly(target.st_mode))) {
    return false;
  }
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | (fail_if_exists ? O_EXCL : 0);
  // open applies this mode only when creating, and only through the umask; the later fchmod sets
  // the exact bits, so 0666 under umask 022 does not end up as 0644.
  mode_t mode = source.st_mode & 07777;
  UniqueFd out(open(to.c_str(), flags, mode));
  if (!out.valid()) return false;
  if (CopyBytes(in.get(), out.get()) && fchmod(out.get(), mode) == 0) return true;
  // Saved first, since unlink may overwrite errno.
  const int error = errno;
  unlink(to.c_str());
  if (IsDiskFull(error)) throw Error(kDiskFull, "no room for " + to.string());
  return false;
}

}  // namespace qorv::platform::file_copy
