/*
 * Translates Windows paths to host paths and back. Normalize makes a path absolute against
 * CurrentDirectory, which is itself ToWindows of the host's current folder, and resolves dots as
 * text. ToHost checks each component of that result, starts at the drive's host folder and appends
 * components one by one, matching existing entries ignoring case until one is missing. ToWindows
 * goes the other way: the drive whose folder is the longest leading part of the host path wins,
 * first as given and then with links resolved, and Z: takes the rest.
 */
#include "platform/files/winpath.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/files/directory_stream.h"
#include "platform/text/textcase.h"

namespace qorv::platform::winpath {
namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperDrive(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char LowerDrive(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// Empty components are skipped, so "\a\\b\" gives "a" and "b". The views point into `path`, which
// must outlive them.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// "." and ".." resolved as text; ".." never climbs above the drive's root.
std::vector<std::string_view> ResolveDots(std::string_view rooted_rest) {
  std::vector<std::string_view> resolved;
  for (std::string_view part : SplitComponents(rooted_rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to remove is dropped, so "\..\a" gives just "a".
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    resolved.push_back(part);
  }
  return resolved;
}

// The absolute form "X:\rest" of any Windows path, before dots are resolved.
std::string Absolute(std::string_view path) {
  if (IsAbsolute(path)) return std::string(path);
  std::string current = CurrentDirectory();
  if (HasDrive(path)) {
    // "X:name" is relative to the current folder when it is on that drive, else to X's root.
    std::string rest(path.substr(2));
    // The current folder's letter is always upper case, as ToWindows builds it. With current
    // "D:\work", "d:x" gives "D:\work\x" and "C:x" gives "C:\x".
    if (UpperDrive(path[0]) == current[0]) return current + "\\" + rest;
    return std::string{UpperDrive(path[0]), ':', '\\'} + rest;
  }
  // "\a" with current "D:\work" keeps only the drive: "D:\a".
  if (!path.empty() && IsSeparator(path[0])) return current.substr(0, 2) + std::string(path);
  return current + "\\" + std::string(path);
}

fs::path HomeFolder() {
  // An unset or empty HOME falls back to the password entry, then to "/".
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr) return entry->pw_dir;
  return "/";
}

fs::path DosDevicesFolder() { return Prefix() / "dosdevices"; }

fs::path DriveRoot(char drive) {
  // C: and Z: are fixed. Any other letter needs its entry in dosdevices; fs::exists follows the
  // link, so a dangling link throws too. The link itself is returned, and later host calls follow
  // it.
  switch (UpperDrive(drive)) {
    case 'C':
      return Prefix() / "drive_c";
    case 'Z':
      return "/";
    default: {
      fs::path link = DosDevicesFolder() / std::string{LowerDrive(drive), ':'};
      std::error_code ignored;
      if (!fs::exists(link, ignored)) {
        throw Error(kPathNotFound, "Pfad nicht gefunden");
      }
      return link;
    }
  }
}

bool EntryExists(const fs::path& path) {
  struct stat info;
  // lstat, so a dangling link still counts as present and is not swapped for an entry that differs
  // only in case.
  return lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> FindIgnoringCase(const fs::path& folder, std::string_view name) {
  DirectoryStream dir = OpenDirectory(folder);
  if (!dir) return std::nullopt;
  const std::string folded = textcase::Fold(name);
  // When several entries differ only in case, the first one readdir returns wins.
  while (const dirent* entry = readdir(dir.get())) {
    if (textcase::Fold(entry->d_name) == folded) return std::string(entry->d_name);
  }
  return std::nullopt;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

// The host path for one more component: the exact name, else the entry equal to it ignoring
// case; `existing` turns false once a component is missing, and the rest keep their case.
fs::path AppendComponent(const fs::path& folder, std::string_view name, bool& existing) {
  fs::path exact = folder / name;
  // Once a component is missing, no further folders are read.
  if (!existing || EntryExists(exact)) return exact;
  if (!HasWildcard(name)) {
    if (std::optional<std::string> found = FindIgnoringCase(folder, name)) return folder / *found;
  }
  existing = false;
  return exact;
}

void CheckName(std::string_view name, bool allow_wildcards) {
  if (!IsValidName(name, allow_wildcards)) {
    throw Error(kBadFileName, "Dateiname oder -nummer falsch");
  }
}

// The drive whose folder holds `path`, with that folder; the longest folder wins.
struct DriveMatch {
  char letter = 'Z';
  fs::path root = "/";
};

std::vector<DriveMatch> DriveFolders() {
  // C: always comes first from the prefix. C: and Z: entries in dosdevices are skipped, so the
  // fixed mapping wins. A link that cannot be resolved leaves its drive out.
  std::vector<DriveMatch> drives{{'C', Prefix() / "drive_c"}};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(DosDevicesFolder(), error)) {
    std::string name = entry.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || !IsDriveLetter(name[0])) continue;
    char letter = UpperDrive(name[0]);
    if (letter == 'C' || letter == 'Z') continue;
    std::error_code ignored;
    fs::path target = fs::weakly_canonical(entry.path(), ignored);
    if (!ignored) drives.push_back({letter, target});
  }
  return drives;
}

std::optional<fs::path> RelativeUnder(const fs::path& path, const fs::path& root) {
  auto path_it = path.begin();
  // Whole elements are compared, so "/home/ab" is not under "/home/a".
  for (const fs::path& element : root.lexically_normal()) {
    if (element.empty()) continue;  // the empty element after a trailing "/"
    if (path_it == path.end() || *path_it != element) return std::nullopt;
    ++path_it;
  }
  fs::path rest;
  for (; path_it != path.end(); ++path_it) rest /= *path_it;
  return rest;
}

std::optional<std::string> MatchDrive(const fs::path& path, const std::vector<DriveMatch>& drives) {
  std::optional<std::string> best;
  std::size_t best_length = 0;
  for (const DriveMatch& drive : drives) {
    std::optional<fs::path> rest = RelativeUnder(path, drive.root);
    // The root's length as stored. Only a strictly longer root replaces the best, so on a tie the
    // earlier drive, C: first, is kept.
    std::size_t length = drive.root.native().size();
    if (!rest || (best && length <= best_length)) continue;
    best_length = length;
    best = std::string{drive.letter, ':', '\\'} + rest->string();
  }
  return best;
}

std::string WithBackslashes(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  // A trailing separator is dropped except on a bare root: "C:\a\" becomes "C:\a", while "C:\"
  // stays.
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text;
}

// Windows drops trailing blanks from a path, so a blank one is as empty as "".
bool IsBlank(std::string_view path) { return path.find_first_not_of(' ') == path.npos; }

}  // namespace

fs::path Prefix() {
  if (const char* prefix = std::getenv("QORV_PREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  return HomeFolder() / ".qorv";
}

bool IsAbsolute(std::string_view windows_path) {
  return windows_path.size() >= 3 && HasDrive(windows_path) && IsSeparator(windows_path[2]);
}

std::string Normalize(std::string_view windows_path) {
  // Checked before Absolute, so "   " throws rather than naming the current folder.
  if (IsBlank(windows_path)) throw Error(kBadFileName, "Dateiname oder -nummer falsch");
  std::string absolute = Absolute(windows_path);
  // Absolute always yields "X:\" at least, so indexes 0 to 2 exist and substr(3) is the rest.
  std::string normal{UpperDrive(absolute[0]), ':', '\\'};
  std::vector<std::string_view> parts = ResolveDots(std::string_view(absolute).substr(3));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal += '\\';
    normal += parts[i];
  }
  // A trailing separator comes back only when a component remains: "C:\a\b\..\" gives "C:\a\",
  // while "C:\a\..\" gives "C:\".
  bool trailing = !windows_path.empty() && IsSeparator(windows_path.back());
  if (trailing && !parts.empty()) normal += '\\';
  return normal;
}

bool IsValidName(std::string_view component, bool allow_wildcards) {
  if (component.empty()) return false;
  for (unsigned char c : component) {
    // Compared as unsigned, so UTF-8 bytes of 0x80 and above pass; only control bytes below 0x20
    // fail.
    if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':') return false;
    if (!allow_wildcards && (c == '?' || c == '*')) return false;
  }
  return true;
}

fs::path ToHost(std::string_view windows_path, bool allow_wildcards) {
  std::string normal = Normalize(windows_path);
  std::vector<std::string_view> parts = SplitComponents(std::string_view(normal).substr(3));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Wildcards are allowed only in the last component; any earlier "*" throws.
    CheckName(parts[i], allow_wildcards && i + 1 == parts.size());
  }
  // An unknown drive throws here, before any folder is read.
  fs::path host = DriveRoot(normal[0]);
  bool existing = true;
  for (std::string_view part : parts) host = AppendComponent(host, part, existing);
  // Appended to the text, not as a new component, so the host path ends in "/".
  if (normal.back() == '\\' && !parts.empty()) host += "/";
  return host;
}

std::string ToWindows(const fs::path& host_path) {
  // Dots are removed without following links. The second pass below resolves them.
  fs::path path = fs::absolute(host_path).lexically_normal();
  std::vector<DriveMatch> drives = DriveFolders();
  std::optional<std::string> windows = MatchDrive(path, drives);
  // Catches a host path reached through a link, or a drive folder that is itself a link, by
  // comparing resolved forms.
  if (!windows) {
    std::error_code ignored;
    fs::path canonical = fs::weakly_canonical(path, ignored);
    for (DriveMatch& drive : drives) drive.root = fs::weakly_canonical(drive.root, ignored);
    windows = MatchDrive(canonical, drives);
  }
  // relative_path drops the leading "/", so "/tmp/x" becomes "Z:\tmp/x" and then "Z:\tmp\x".
  if (!windows) windows = "Z:\\" + path.relative_path().string();
  return WithBackslashes(*windows);
}

// dosdevices is read again on every call.
std::string CurrentDirectory() { return ToWindows(fs::current_path()); }

void SetCurrentDirectory(std::string_view windows_path) {
  fs::path host = ToHost(windows_path);
  // The host path goes through ToHost's case matching, so "c:\USERS" reaches an existing
  // "drive_c/users".
  if (chdir(host.c_str()) != 0) throw Error(kPathNotFound, "Pfad nicht gefunden");
}

}  // namespace qorv::platform::winpath
