#include "platform/files/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files/directory_stream.h"
#include "platform/unique_fd.h"

namespace qorv::platform::tree_walk {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Entry {
  std::string name;
  struct stat status;
};

// Calls `visit` with each of the folder's names, "." and ".." left out. False when the folder
// could not be listed to its end.
template <typename Visit>
bool ForEachName(int folder, Visit visit) {
  DirectoryStream stream(fdopendir(fcntl(folder, F_DUPFD_CLOEXEC, 0)));
  if (!stream) return false;
  // The copy shares its position with the folder's descriptor, which may have been read.
  rewinddir(stream.get());
  errno = 0;
  while (const dirent* found = readdir(stream.get())) {
    const std::string_view name = found->d_name;
    if (name != "." && name != "..") visit(found->d_name);
  }
  return errno == 0;
}

// Listed whole before anything is visited, so that a visit that adds or removes an entry
// cannot disturb the listing.
bool List(int folder, std::vector<Entry>& entries) {
  bool complete = true;
  const bool listed = ForEachName(folder, [&](const char* name) {
    Entry entry{name, {}};
    if (fstatat(folder, name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
      complete = false;
      return;
    }
    entries.push_back(std::move(entry));
  });
  return listed && complete;
}

// One folder on the way down: its name in its parent, and its subfolders still to walk.
struct Level {
  std::string name;
  std::vector<std::string> subfolders;
};

class Walker {
 public:
  explicit Walker(Visitor& visitor) : visitor_(visitor) {}

  bool Run(UniqueFd root) {
    current_ = std::move(root);
    Enter("");
    while (true) {
      if (!levels_.back().subfolders.empty()) {
        Descend();
      } else if (levels_.size() > 1) {
        if (!Ascend()) return false;
      } else {
        return complete_;
      }
    }
  }

 private:
  void Enter(std::string name) {
    visitor_.EnterFolder(current_.get());
    std::vector<Entry> entries;
    complete_ = List(current_.get(), entries) && complete_;
    levels_.push_back({std::move(name), {}});
    for (const Entry& entry : entries) {
      if (S_ISDIR(entry.status.st_mode)) {
        levels_.back().subfolders.push_back(entry.name);
      } else {
        visitor_.VisitEntry(current_.get(), entry.name, entry.status);
      }
    }
  }

  void Descend() {
    std::string name = std::move(levels_.back().subfolders.back());
    levels_.back().subfolders.pop_back();
    UniqueFd child(OpenFolder(current_.get(), name));
    if (!child.valid()) {
      complete_ = false;
      return;
    }
    current_ = std::move(child);
    Enter(std::move(name));
  }

  // Back to the parent through "..", which the kernel resolves to the real parent: keeping
  // a descriptor for every level would run out of descriptors in a deep tree.
  bool Ascend() {
    UniqueFd parent(openat(current_.get(), "..", kFolderFlags));
    if (!parent.valid()) return false;
    current_ = std::move(parent);
    const std::string name = std::move(levels_.back().name);
    levels_.pop_back();
    visitor_.LeaveFolder(current_.get(), name);
    return true;
  }

  Visitor& visitor_;
  UniqueFd current_;
  std::vector<Level> levels_;
  bool complete_ = true;
};

}  // namespace

std::vector<std::string> EntryNames(int folder) {
  std::vector<std::string> names;
  ForEachName(folder, [&](const char* name) { names.emplace_back(name); });
  return names;
}

int OpenFolder(int parent, const std::string& name) {
  const int folder = openat(parent, name.c_str(), kFolderFlags);
  if (folder >= 0 || errno != EACCES) return folder;
  struct stat status;
  if (fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
    return -1;
  fchmodat(parent, name.c_str(), (status.st_mode & 07777) | S_IRWXU, 0);
  return openat(parent, name.c_str(), kFolderFlags);
}

bool Walk(const std::filesystem::path& folder, Visitor& visitor) {
  UniqueFd root(open(folder.c_str(), kFolderFlags));
  if (!root.valid() && errno == EACCES) {
    root = UniqueFd(OpenFolder(AT_FDCWD, folder.string()));
  }
  if (!root.valid()) return false;
  return Walker(visitor).Run(std::move(root));
}

}  // namespace qorv::platform::tree_walk
