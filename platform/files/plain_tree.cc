#include "platform/files/plain_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_copy.h"
#include "platform/files/file_flags.h"
#include "platform/files/tree_walk.h"
#include "platform/text/codepage.h"
#include "platform/text/normal_form.h"
#include "platform/text/textcase.h"
#include "platform/text/utf8.h"
#include "platform/unique_fd.h"

namespace qorv::platform::plain_tree {
namespace fs = std::filesystem;

namespace {

// Readable by everyone, writable by its owner alone, nothing more.
constexpr mode_t kPlainBits = 0755;

// The security module's label is the system's, given to every file, never the archive's.
constexpr std::string_view kSystemLabel = "security.selinux";

bool RemoveAttributes(int fd) {
  const ssize_t size = flistxattr(fd, nullptr, 0);
  if (size <= 0) return size == 0 || errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = flistxattr(fd, names.data(), names.size());
  if (got < 0) return false;
  bool removed = true;
  for (const char* name = names.data(); name < names.data() + got; name += strlen(name) + 1) {
    if (name != kSystemLabel && fremovexattr(fd, name) != 0 && errno != ENODATA) removed = false;
  }
  return removed;
}

// Flags first: an immutable file refuses every other change.
bool MakeOpenEntryPlain(int fd, mode_t owner_bits) {
  bool plain = file_flags::Clear(fd);
  plain = RemoveAttributes(fd) && plain;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  if (status.st_uid != geteuid() || status.st_gid != getegid()) {
    plain = fchown(fd, geteuid(), getegid()) == 0 && plain;
  }
  const mode_t mode = (status.st_mode & kPlainBits) | owner_bits;
  if ((status.st_mode & 07777) != mode) plain = fchmod(fd, mode) == 0 && plain;
  return plain;
}

// A file the owner may not read is the owner's to open all the same.
UniqueFd OpenFile(int folder, const std::string& name) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd file(openat(folder, name.c_str(), kFlags));
  if (!file.valid() && errno == EACCES &&
      fchmodat(folder, name.c_str(), S_IRUSR | S_IWUSR, 0) == 0) {
    file = UniqueFd(openat(folder, name.c_str(), kFlags));
  }
  return file;
}

// A new file of a name of its own beside the linked one, filled with its bytes, takes its
// place.
bool BreakLink(int folder, const std::string& name, int linked) {
  std::string copy_name;
  UniqueFd copy;
  for (int i = 0; !copy.valid(); ++i) {
    copy_name = ".qorv-unlinked-" + std::to_string(i);
    copy = UniqueFd(openat(folder, copy_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           S_IRUSR | S_IWUSR));
    if (!copy.valid() && errno != EEXIST) return false;
  }
  struct stat status;
  const bool copied = fstat(linked, &status) == 0 && file_copy::CopyBytes(linked, copy.get()) &&
                      fchmod(copy.get(), status.st_mode & 07777) == 0 &&
                      renameat(folder, copy_name.c_str(), folder, name.c_str()) == 0;
  if (!copied) unlinkat(folder, copy_name.c_str(), 0);
  return copied;
}

bool MakeFilePlain(int folder, const std::string& name) {
  UniqueFd file = OpenFile(folder, name);
  if (!file.valid() || !MakeOpenEntryPlain(file.get(), S_IRUSR | S_IWUSR)) return false;
  struct stat status;
  return fstat(file.get(), &status) == 0 &&
         (status.st_nlink == 1 || BreakLink(folder, name, file.get()));
}

// The folder's names, in composed Unicode. A name that is not valid UTF-8 was written by a
// Windows tool in the ANSI code page (or by unzip, which turns names in the OEM code page
// into that code page's letters): it takes the name that tool meant. A decomposed name (as
// macOS writes them) takes its composed form, the one every other tool and the project's
// own files use. Neither when that name is taken.
std::vector<std::string> UnicodeNames(int folder) {
  std::vector<std::string> names = tree_walk::EntryNames(folder);
  for (std::string& name : names) {
    std::string meant =
        normal_form::Composed(utf8::IsValid(name) ? name : codepage::AnsiToUtf8(name));
    if (meant == name) continue;
    if (renameat2(folder, name.c_str(), folder, meant.c_str(), RENAME_NOREPLACE) == 0) {
      name = std::move(meant);
    }
  }
  return names;
}

// Names that Windows holds as one: equal ignoring case, once composed.
std::string TwinKey(const std::string& name) { return textcase::Fold(normal_form::Composed(name)); }

// A composed name before a decomposed one, so the twins merge under the composed name.
bool ComposedFirst(const std::string& a, const std::string& b) {
  const bool a_composed = normal_form::Composed(a) == a;
  const bool b_composed = normal_form::Composed(b) == b;
  return a_composed != b_composed ? a_composed : a < b;
}

bool IsFolder(int folder, const std::string& name) {
  struct stat status;
  return fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(status.st_mode);
}

// Moves every entry of `from` into `into`: a folder meeting a folder of the same name
// ignoring case is merged into it, a file meeting a file replaces it under its name. A file
// and a folder of one name cannot both stand on NTFS: the folder, holding more, stays, so
// that `from` always empties and no twin is left for the placing to pass over.
void MergeFolder(int into, int from) {
  file_flags::Clear(into);
  file_flags::Clear(from);
  // The entries of `into` by their names folded as Windows compares them.
  std::map<std::string, std::string> present;
  for (std::string& name : UnicodeNames(into)) present.emplace(TwinKey(name), std::move(name));
  for (const std::string& name : UnicodeNames(from)) {
    const std::string folded = TwinKey(name);
    const auto twin = present.find(folded);
    if (twin == present.end()) {
      if (renameat(from, name.c_str(), into, name.c_str()) == 0) present.emplace(folded, name);
      continue;
    }
    const bool into_folder = IsFolder(into, twin->second);
    const bool from_folder = IsFolder(from, name);
    if (into_folder && from_folder) {
      UniqueFd inner_into(tree_walk::OpenFolder(into, twin->second));
      UniqueFd inner_from(tree_walk::OpenFolder(from, name));
      if (inner_into.valid() && inner_from.valid()) MergeFolder(inner_into.get(), inner_from.get());
      unlinkat(from, name.c_str(), AT_REMOVEDIR);
    } else if (into_folder) {
      unlinkat(from, name.c_str(), 0);
    } else if (from_folder) {
      if (unlinkat(into, twin->second.c_str(), 0) == 0 &&
          renameat(from, name.c_str(), into, name.c_str()) == 0) {
        twin->second = name;
      }
    } else {
      renameat(from, name.c_str(), into, twin->second.c_str());
    }
  }
}

// Every name of the folder becomes composed Unicode; then subfolders of one name ignoring
// case become the first of them, composed names first, in byte order.
void MergeCaseTwins(int folder) {
  std::map<std::string, std::vector<std::string>> groups;
  for (std::string& name : UnicodeNames(folder)) {
    if (IsFolder(folder, name)) groups[TwinKey(name)].push_back(std::move(name));
  }
  for (auto& [folded, names] : groups) {
    if (names.size() < 2) continue;
    std::sort(names.begin(), names.end(), ComposedFirst);
    UniqueFd into(tree_walk::OpenFolder(folder, names.front()));
    for (std::size_t i = 1; i < names.size() && into.valid(); ++i) {
      UniqueFd from(tree_walk::OpenFolder(folder, names[i]));
      if (from.valid()) MergeFolder(into.get(), from.get());
      unlinkat(folder, names[i].c_str(), AT_REMOVEDIR);
    }
  }
}

class Sweeper : public tree_walk::Visitor {
 public:
  void EnterFolder(int folder) override {
    if (!MakeOpenEntryPlain(folder, S_IRWXU)) plain_ = false;
    MergeCaseTwins(folder);
  }
  void VisitEntry(int folder, const std::string& name, const struct stat& status) override {
    if (S_ISREG(status.st_mode) && MakeFilePlain(folder, name)) return;
    // What cannot be plain goes: a link, a device, a pipe, a file that keeps a flag.
    unlinkat(folder, name.c_str(), 0);
    if (S_ISREG(status.st_mode)) plain_ = false;
  }
  bool plain() const { return plain_; }

 private:
  bool plain_ = true;
};

}  // namespace

bool MakePlain(const fs::path& folder) {
  Sweeper sweeper;
  return tree_walk::Walk(folder, sweeper) && sweeper.plain();
}

}  // namespace qorv::platform::plain_tree
