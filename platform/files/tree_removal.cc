#include "platform/files/tree_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_flags.h"
#include "platform/files/tree_walk.h"
#include "platform/unique_fd.h"

namespace qorv::platform::tree_removal {
namespace fs = std::filesystem;

namespace {

// An immutable or append-only file stays until its flags are cleared; only a regular file
// is opened for that: opening a device could set it working.
bool RemoveEntry(int folder, const std::string& name, const struct stat& status) {
  if (unlinkat(folder, name.c_str(), 0) == 0) return true;
  if (errno != EPERM || !S_ISREG(status.st_mode)) return false;
  UniqueFd file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.valid() && file_flags::Clear(file.get()) && unlinkat(folder, name.c_str(), 0) == 0;
}

class Remover : public tree_walk::Visitor {
 public:
  // A folder the user cannot change is the user's all the same: it is made changeable.
  void EnterFolder(int folder) override {
    file_flags::Clear(folder);
    struct stat status;
    if (fstat(folder, &status) == 0 && (status.st_mode & S_IRWXU) != S_IRWXU) {
      fchmod(folder, (status.st_mode & 07777) | S_IRWXU);
    }
  }
  void VisitEntry(int folder, const std::string& name, const struct stat& status) override {
    if (!RemoveEntry(folder, name, status)) complete_ = false;
  }
  void LeaveFolder(int parent, const std::string& name) override {
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) complete_ = false;
  }
  bool complete() const { return complete_; }

 private:
  bool complete_ = true;
};

}  // namespace

bool RemoveTree(const fs::path& given) {
  // "dir/" would make the file system follow a link named dir; the link itself is meant.
  const fs::path path = given.has_filename() ? given : given.parent_path();
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  UniqueFd parent_folder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_folder.valid()) return false;
  const std::string name = path.filename().string();
  if (!S_ISDIR(status.st_mode)) return RemoveEntry(parent_folder.get(), name, status);
  Remover remover;
  const bool walked = tree_walk::Walk(path, remover);
  remover.LeaveFolder(parent_folder.get(), name);
  return walked && remover.complete();
}

}  // namespace qorv::platform::tree_removal
