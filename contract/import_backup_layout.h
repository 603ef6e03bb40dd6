#pragma once

// What an import of the archiver keeps of the files it replaces, as the archiver writes it
// and the host's restore-import reads it. Plain files, so that a person can also take an
// import back by hand:
//
//   <plug-in folder>\Sicherung\<JJJJMMTT-hhmmss>\Inhalt.txt
//       one line per file the import placed: "ersetzt" or "neu", a tab, its full Windows
//       path (UTF-8)
//   <plug-in folder>\Sicherung\<JJJJMMTT-hhmmss>\<drive letter>\<rest of the path>
//       each replaced file as it was before the import
//   <plug-in folder>\Sicherung\<JJJJMMTT-hhmmss>\Angelegt.txt
//       "Ordner", a tab and a folder the import made; "Datei", a tab, size, a tab,
//       modification time in nanoseconds, a tab and a new file as the import placed it
//
// Everything read back comes from a folder a person may have edited: the readers below
// accept only full paths of plain names, and say which line is wrong.

#include <compare>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::import_backup {

inline constexpr std::string_view kFolderName = "Sicherung";
inline constexpr std::string_view kContentsFile = "Inhalt.txt";
inline constexpr std::string_view kMadeFile = "Angelegt.txt";
// How many imports can be taken back; older backups go when a new one is made.
inline constexpr std::size_t kBackupsKept = 5;

enum class Change { kReplaced, kAdded };

// One line of Inhalt.txt.
struct ContentsEntry {
  Change change;
  std::string path;  // full Windows path
  bool operator==(const ContentsEntry&) const = default;
};

// A file the import placed where none was, as it looked right afterwards.
struct PlacedFile {
  std::string path;
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const PlacedFile&) const = default;
};

// Angelegt.txt.
struct MadeByImport {
  std::vector<std::string> folders;  // deepest first
  std::vector<PlacedFile> files;
  bool operator==(const MadeByImport&) const = default;
};

// A backup's folder name: "20261213-141502" for that local time, "20261213-141502-2" for
// the second backup within that second, and so on.
std::string BackupName(const std::tm& local_time, int number);

// Where a backup stands among the others; none for a name that is no backup's.
struct BackupOrder {
  std::string stamp;
  int number = 1;
  auto operator<=>(const BackupOrder&) const = default;
};
std::optional<BackupOrder> OrderOf(std::string_view name);

// The names of the backups among these folder names, oldest first.
std::vector<std::string> SortedBackups(const std::vector<std::string>& names);

// The backups in the folder (a host path) that holds them, oldest first; links that lead
// elsewhere are no backups.
std::vector<std::string> BackupsIn(const std::filesystem::path& backup_root);

// How the plain file at `host_path` looks now, under its Windows path; none for anything
// else or nothing.
std::optional<PlacedFile> PlacedFileAt(const std::filesystem::path& host_path,
                                       std::string windows_path);

// "X:\a\b" with only names Windows can hold between its separators: no "." or "..", no
// empty component, nothing that leads out of the drive it names.
bool IsPlainFullPath(std::string_view windows_path);

// Where a file is kept inside its backup folder: "C\Program Files\x" for "C:\Program Files\x".
// REQUIRES: IsPlainFullPath(windows_path).
std::string KeptPath(std::string_view windows_path);

std::string FormatContents(const std::vector<ContentsEntry>& entries);
std::string FormatMade(const MadeByImport& made);

// Throw std::invalid_argument naming the first wrong line ("line 3: ...").
std::vector<ContentsEntry> ParseContents(std::string_view text);
MadeByImport ParseMade(std::string_view text);

}  // namespace qorv::import_backup
