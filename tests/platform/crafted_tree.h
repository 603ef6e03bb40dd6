#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qorv::testing {

// Sets file flags (chattr) on a file or folder; immutable and append-only bind root too.
inline bool SetFileFlags(const std::filesystem::path& path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int present = 0;
  const bool set = ioctl(fd, FS_IOC_GETFLAGS, &present) == 0 &&
                   (present |= flags, ioctl(fd, FS_IOC_SETFLAGS, &present) == 0);
  close(fd);
  return set;
}

// Takes every flag off a file or folder again.
inline bool ClearFileFlags(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int none = 0;
  const bool cleared = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &none) == 0;
  if (fd >= 0) close(fd);
  return cleared;
}

// A chain of `depth` folders named "d" below `folder`, with a file "leaf" holding `content` at
// its bottom, made descriptor by descriptor: as a path it is far beyond what the system
// resolves. True when made.
inline bool MakeFolderChain(const std::filesystem::path& folder, int depth,
                            const std::string& content) {
  int current = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < depth && current >= 0; ++level) {
    const int next = mkdirat(current, "d", 0755) == 0
                         ? openat(current, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
    close(current);
    current = next;
  }
  if (current < 0) return false;
  const int leaf = openat(current, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  close(current);
  const bool written = leaf >= 0 && write(leaf, content.data(), content.size()) ==
                                        static_cast<ssize_t>(content.size());
  if (leaf >= 0) close(leaf);
  return written;
}

// The content of the file at the bottom of a chain made by MakeFolderChain; "" when the chain
// is broken.
inline std::string ChainLeaf(const std::filesystem::path& folder, int depth) {
  int current = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < depth && current >= 0; ++level) {
    const int next = openat(current, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(current);
    current = next;
  }
  if (current < 0) return "";
  const int leaf = openat(current, "leaf", O_RDONLY | O_CLOEXEC);
  close(current);
  std::string content(256, '\0');
  const ssize_t got = leaf >= 0 ? read(leaf, content.data(), content.size()) : -1;
  if (leaf >= 0) close(leaf);
  content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return content;
}

}  // namespace qorv::testing
