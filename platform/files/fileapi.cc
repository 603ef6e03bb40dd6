/*
 * Maps Windows file calls onto host paths through winpath::ToHost, which may throw Error. The
 * plain functions turn any Error into failure, while the Strict ones let chosen errors through.
 * FindFiles takes the pattern's last component: without wildcards the single path is described,
 * and with them the parent folder is listed. Each name is then matched after case folding and
 * decoding into code points, so "?" matches one character, not one byte.
 */
#include "platform/files/fileapi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/error.h"
#include "platform/files/directory_stream.h"
#include "platform/files/file_copy.h"
#include "platform/files/file_mode.h"
#include "platform/files/tree_removal.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"
#include "platform/text/utf8.h"
#include "platform/unique_fd.h"

namespace qorv::platform::fileapi {
namespace fs = std::filesystem;

namespace {

// Case is folded before decoding; a decode length of 0 still skips one byte, so the loop always
// advances.
std::u32string Characters(std::string_view text) {
  std::string folded = textcase::Fold(text);
  std::string_view rest = folded;
  std::u32string characters;
  characters.reserve(rest.size());
  while (!rest.empty()) {
    char32_t c = static_cast<unsigned char>(rest.front());
    std::size_t length = utf8::Decode(rest, c);
    characters += c;
    rest.remove_prefix(length == 0 ? 1 : length);
  }
  return characters;
}

// Wildcard match with one back-tracking point: the latest "*".
bool Matches(std::u32string_view name, std::u32string_view pattern) {
  // Example: name "ab.c", pattern "*.c": the star is recorded at p=0; "a" and "b" fail against
  // ".", each time restarting after the star one name character later; then "." and "c" match and
  // p reaches the pattern's end.
  std::size_t n = 0, p = 0, star = std::u32string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      star_n = n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

class PatternMatcher {
 public:
  explicit PatternMatcher(std::string_view pattern)
      : pattern_(Characters(pattern)), dot_star_(pattern_.ends_with(U".*")) {}

  bool Matches(std::string_view name) const {
    std::u32string folded = Characters(name);
    if (fileapi::Matches(folded, pattern_)) return true;
    // "name.*" also finds "name": a missing extension counts as an empty one.
    return dot_star_ && fileapi::Matches(folded + U'.', pattern_);
  }

 private:
  std::u32string pattern_;
  bool dot_star_;
};

// The last component: after the last separator, or after "X:" of a drive-relative path.
std::string_view LastComponent(std::string_view path) {
  std::size_t last = path.find_last_of("\\/");
  if (last != path.npos) return path.substr(last + 1);
  // Example: "C:foo*" gives "foo*", and "C:" gives "", for which FindFilesStrict returns no
  // entries.
  bool drive_relative = path.size() >= 2 && path[1] == ':';
  return path.substr(drive_relative ? 2 : 0);
}

// `where` is the entry's path relative to `folder_fd`, `name` its name as stored.
std::optional<FoundFile> Describe(int folder_fd, const char* where, std::string name) {
  struct stat info;
  // The entry itself first, so `special` below reflects a link and not its target; if following
  // the link fails, info keeps the link's own status.
  if (fstatat(folder_fd, where, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  FoundFile found;
  found.special = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
  // A link is described by what it points to; a dangling one as a file.
  if (S_ISLNK(info.st_mode)) fstatat(folder_fd, where, &info, 0);
  found.hidden = name.front() == '.';
  found.name = std::move(name);
  found.directory = S_ISDIR(info.st_mode);
  found.read_only = IsReadOnly(info.st_mode);
  return found;
}

std::vector<FoundFile> ListMatching(const fs::path& folder, std::string_view pattern) {
  std::vector<FoundFile> found;
  DirectoryStream dir = OpenDirectory(folder);
  if (!dir) return found;
  PatternMatcher matcher(pattern);
  // Entries come in readdir order, unsorted; one that vanishes before fstatat makes Describe fail
  // and is skipped.
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !matcher.Matches(name)) continue;
    if (auto described = Describe(dirfd(dir.get()), entry->d_name, entry->d_name)) {
      found.push_back(*described);
    }
  }
  return found;
}

std::vector<FoundFile> DescribeOne(const fs::path& host) {
  std::vector<FoundFile> found;
  std::string name = host.filename().string();
  // A path ending in a separator has an empty filename and yields nothing.
  if (name.empty()) return found;
  if (auto described = Describe(AT_FDCWD, host.c_str(), name)) found.push_back(*described);
  return found;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  return PatternMatcher(pattern).Matches(name);
}

std::vector<FoundFile> FindFilesStrict(std::string_view windows_pattern) {
  std::string_view name = LastComponent(windows_pattern);
  if (name.empty()) return {};
  fs::path host = winpath::ToHost(windows_pattern, true);
  if (!HasWildcard(name)) return DescribeOne(host);
  // The pattern is the name cut from the Windows string, so its wildcards are matched as written
  // against the host folder's entries.
  return ListMatching(host.parent_path(), name);
}

std::vector<FoundFile> FindFiles(std::string_view windows_pattern) {
  try {
    return FindFilesStrict(windows_pattern);
  } catch (const Error&) {
    return {};
  }
}

bool CopyFile(std::string_view from, std::string_view to, bool fail_if_exists) {
  try {
    return CopyFileStrict(from, to, fail_if_exists);
  } catch (const Error&) {
    return false;
  }
}

bool CopyFileStrict(std::string_view from, std::string_view to, bool fail_if_exists) {
  try {
    return file_copy::Copy(winpath::ToHost(from), winpath::ToHost(to), fail_if_exists);
  } catch (const Error& error) {
    // Only a full disk passes through; a path that cannot be mapped is just a failed copy.
    if (error.number() == kDiskFull) throw;
    return false;
  }
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
  try {
    const fs::path source = winpath::ToHost(from);
    std::error_code error;
    // symlink_status, so a link or folder as source is refused. rename replaces the target in one
    // step and fails across file systems, leaving both unchanged.
    if (!fs::is_regular_file(fs::symlink_status(source, error))) return false;
    fs::rename(source, winpath::ToHost(to), error);
    return !error;
  } catch (const Error&) {
    return false;
  }
}

bool DeleteFile(std::string_view windows_path) {
  try {
    const fs::path file = winpath::ToHost(windows_path);
    std::error_code error;
    // symlink_status, so a link to a folder is removed itself; remove with an error code reports
    // failure as false.
    return !fs::is_directory(fs::symlink_status(file, error)) && fs::remove(file, error);
  } catch (const Error&) {
    return false;
  }
}

std::string ReadFileStart(std::string_view windows_path, std::size_t count) {
  try {
    UniqueFd file(open(winpath::ToHost(windows_path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    // O_NONBLOCK keeps a named pipe's open from waiting; fstat then rejects anything but a regular
    // file.
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
    std::string bytes(count, '\0');
    // One pread from offset 0; an error leaves an empty result.
    const ssize_t got = pread(file.get(), bytes.data(), count, 0);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
  } catch (const Error&) {
    return "";
  }
}

bool RemoveTree(std::string_view windows_folder) {
  try {
    // A normalized drive root such as "C:\" has three characters, so roots and shorter paths are
    // refused.
    if (winpath::Normalize(windows_folder).size() <= 3) return false;
    return tree_removal::RemoveTree(winpath::ToHost(windows_folder));
  } catch (const Error&) {
    return false;
  }
}

bool MakeSureDirectoryPathExists(std::string_view windows_path) {
  std::size_t last = windows_path.find_last_of("\\/");
  // Example: "C:\a\b\file.txt" creates "C:\a\b\"; a bare "file.txt" has no folder to make.
  if (last == windows_path.npos) return true;
  try {
    std::error_code error;
    fs::path folder = winpath::ToHost(windows_path.substr(0, last + 1));
    fs::create_directories(folder, error);
    // create_directories raises no error for folders already there; is_directory confirms the path
    // did not end up naming a file.
    return !error && fs::is_directory(folder, error);
  } catch (const Error&) {
    return false;
  }
}

std::string GetShortPathName(std::string_view windows_path) {
  try {
    std::error_code error;
    // A path whose existence cannot be checked counts as missing.
    if (fs::exists(winpath::ToHost(windows_path), error)) return std::string(windows_path);
  } catch (const Error&) {
  }
  return {};
}

}  // namespace qorv::platform::fileapi
