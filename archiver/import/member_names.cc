#include "archiver/import/member_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files/directory_stream.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/unique_fd.h"

namespace qorv::carrovan {
namespace {

using platform::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> EntryNames(int folder) {
  std::vector<std::string> names;
  // The stream takes its own descriptor: reading it moves that descriptor's position.
  const int stream_fd = openat(folder, ".", kFolderFlags);
  if (stream_fd < 0) return names;
  const platform::DirectoryStream stream(fdopendir(stream_fd));
  if (!stream) {
    close(stream_fd);
    return names;
  }
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

// The entry's name after its repair; a name that stays when the new one is taken.
std::string Repaired(int folder, const std::string& name) {
  if (platform::utf8::IsValid(name)) return name;
  const std::string meant = platform::codepage::AnsiToUtf8(name);
  if (renameat2(folder, name.c_str(), folder, meant.c_str(), RENAME_NOREPLACE) != 0) return name;
  return meant;
}

bool IsFolder(int folder, const std::string& name) {
  struct stat info;
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The subfolders of the folder, after the names in it are repaired.
std::vector<std::string> RepairFolder(int folder) {
  std::vector<std::string> subfolders;
  for (const std::string& name : EntryNames(folder)) {
    const std::string repaired = Repaired(folder, name);
    if (IsFolder(folder, repaired)) subfolders.push_back(repaired);
  }
  return subfolders;
}

}  // namespace

// Depth first with one folder open at a time, back up through "..": the depth of an archive's
// folders bounds neither the descriptors nor the length of a path.
void RepairMemberNames(const std::string& staging_folder) {
  UniqueFd folder(open(platform::winpath::ToHost(staging_folder).c_str(), kFolderFlags));
  if (!folder.valid()) return;
  std::vector<std::vector<std::string>> pending{RepairFolder(folder.get())};
  while (!pending.empty()) {
    if (pending.back().empty()) {
      pending.pop_back();
      if (pending.empty()) return;
      folder = UniqueFd(openat(folder.get(), "..", kFolderFlags));
      if (!folder.valid()) return;
      continue;
    }
    const std::string name = std::move(pending.back().back());
    pending.back().pop_back();
    UniqueFd child(openat(folder.get(), name.c_str(), kFolderFlags));
    if (!child.valid()) continue;
    folder = std::move(child);
    pending.push_back(RepairFolder(folder.get()));
  }
}

}  // namespace qorv::carrovan
