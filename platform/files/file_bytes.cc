#include "platform/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_mode.h"
#include "platform/unique_fd.h"

namespace qorv::platform::file_bytes {
namespace fs = std::filesystem;

namespace {

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a write lands in: a symlink's target, so the link itself survives.
fs::path WriteTarget(const fs::path& file) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(file, error))) {
    fs::path target = fs::weakly_canonical(file, error);
    if (!error) return target;
  }
  return file;
}

bool IsWritableFile(const fs::path& file, const struct stat& info) {
  return S_ISREG(info.st_mode) && !IsReadOnly(info.st_mode) && access(file.c_str(), W_OK) == 0;
}

// A hidden name beside the target, for mkostemp to complete.
std::string TemporaryName(const fs::path& target) {
  std::string name = target.filename().string();
  name.insert(0, 1, '.');
  name.append(".XXXXXX");
  return (target.parent_path() / name).string();
}

bool WriteAndRename(int fd, const std::string& temporary, const fs::path& target,
                    std::string_view bytes, mode_t mode) {
  UniqueFd out(fd);
  bool written = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && out.Close();
  return written && rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

std::optional<std::string> Read(const fs::path& file) {
  // Non-blocking, so that a named pipe in the file's place cannot stall the open.
  UniqueFd in(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (!in.valid() || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // One byte to spare, so that the read seeing the end needs no growth.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 4096);
    ssize_t count = read(in.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

bool Replace(const fs::path& file, std::string_view bytes) {
  fs::path target = WriteTarget(file);
  struct stat info;
  bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !IsWritableFile(target, info)) return false;
  mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
  std::string temporary = TemporaryName(target);
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  if (WriteAndRename(fd, temporary, target, bytes, mode)) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace qorv::platform::file_bytes
