/*
 * Names, lists and reads the records of an import backup. Backup folders are named by a local-time
 * stamp with an optional "-number" suffix and are sorted by their BackupOrder. Two tab-separated
 * line formats record which paths an import replaced or added, and which folders and files it
 * made, with size and modification time. Each Format function writes what the matching Parse
 * function reads back. Parsing rejects a line that does not fit with an invalid_argument naming
 * the line number, and paths must be full Windows paths of plain names.
 */
#include "contract/import_backup_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/files/winpath.h"

namespace qorv::import_backup {
namespace {

constexpr std::string_view kReplacedWord = "ersetzt";
constexpr std::string_view kAddedWord = "neu";
constexpr std::string_view kFolderWord = "Ordner";
constexpr std::string_view kFileWord = "Datei";
constexpr std::size_t kStampLength = 15;  // JJJJMMTT-hhmmss

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  // AllDigits rejects an empty field and a leading minus sign, which from_chars would accept for a
  // signed type. from_chars still fails on overflow, so that also gives nullopt.
  if (!AllDigits(text)) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // When no separator follows, end is npos and substr takes the rest, so the last part is always
    // pushed: "a\t" gives "a" and an empty part, and "" gives one empty part.
    parts.push_back(text.substr(start, end - start));
    if (end == text.npos) return parts;
    start = end + 1;
  }
}

// Each line of the text with its number, a final line ending (LF or CRLF) allowed.
template <typename ReadLine>
void ForEachLine(std::string_view text, ReadLine read_line) {
  // Only one trailing LF is dropped, so "x\n" is one line while "x\n\n" gives a second, empty
  // line, which every caller's field check rejects. Text that is empty after this has no lines at
  // all.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.empty()) return;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    try {
      read_line(Split(line, '\t'));
    } catch (const std::invalid_argument& error) {
      // Prefixes the line number; exceptions of other types pass through unchanged.
      throw std::invalid_argument("line " + std::to_string(number) + ": " + error.what());
    }
  }
}

std::string CheckedPath(std::string_view path) {
  if (!IsPlainFullPath(path)) {
    throw std::invalid_argument("\"" + std::string(path) + "\" is not a full path of plain names");
  }
  return std::string(path);
}

}  // namespace

std::string BackupName(const std::tm& local_time, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
  // The first backup within a second keeps the bare stamp, and later ones add "-2", "-3" and so
  // on, which OrderOf reads back.
  return number == 1 ? stamp : std::string(stamp) + "-" + std::to_string(number);
}

std::optional<BackupOrder> OrderOf(std::string_view name) {
  // Only the shape JJJJMMTT-hhmmss is checked, as digits around a dash; the values are not checked
  // as a real date or time.
  if (name.size() < kStampLength || name[8] != '-' || !AllDigits(name.substr(0, 8)) ||
      !AllDigits(name.substr(9, 6))) {
    return std::nullopt;
  }
  BackupOrder order{std::string(name.substr(0, kStampLength)), 1};
  if (name.size() == kStampLength) return order;
  if (name[kStampLength] != '-') return std::nullopt;
  const std::optional<int> number = ParseNumber<int>(name.substr(kStampLength + 1));
  // Numbers below 2 are rejected because BackupName writes number 1 as the bare stamp; a "-1" or
  // "-0" suffix gives nothing.
  if (!number || *number < 2) return std::nullopt;
  order.number = *number;
  return order;
}

std::vector<std::string> SortedBackups(const std::vector<std::string>& names) {
  std::vector<std::pair<BackupOrder, std::string>> backups;
  for (const std::string& name : names) {
    if (std::optional<BackupOrder> order = OrderOf(name)) backups.emplace_back(*order, name);
  }
  std::ranges::sort(backups);
  std::vector<std::string> sorted;
  for (auto& backup : backups) sorted.push_back(std::move(backup.second));
  return sorted;
}

std::vector<std::string> BackupsIn(const std::filesystem::path& backup_root) {
  std::vector<std::string> names;
  std::error_code ignored;
  // With an error_code, failing to open the folder yields an empty list instead of throwing. Links
  // to folders are left out.
  for (const auto& entry : std::filesystem::directory_iterator(backup_root, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      names.push_back(entry.path().filename().string());
    }
  }
  return SortedBackups(names);
}

std::optional<PlacedFile> PlacedFileAt(const std::filesystem::path& host_path,
                                       std::string windows_path) {
  struct stat info;
  // lstat does not follow a symbolic link, so a link is not a regular file and gives nothing. The
  // time is kept as nanoseconds since the epoch.
  if (lstat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return PlacedFile{std::move(windows_path), static_cast<std::uintmax_t>(info.st_size),
                    info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

bool IsPlainFullPath(std::string_view windows_path) {
  // The third character must be a backslash. Every backslash-separated name after it must pass
  // IsValidName, hold no '/', and not be "." or "..".
  if (!platform::winpath::IsAbsolute(windows_path) || windows_path[2] != '\\') return false;
  return std::ranges::all_of(Split(windows_path.substr(3), '\\'), [](std::string_view name) {
    return platform::winpath::IsValidName(name) && name.find('/') == name.npos && name != "." &&
           name != "..";
  });
}

std::string KeptPath(std::string_view windows_path) {
  // Keeps the first character and drops the second, so "C:\Musik\a.wav" becomes "C\Musik\a.wav".
  return std::string(1, windows_path[0]) + std::string(windows_path.substr(2));
}

std::string FormatContents(const std::vector<ContentsEntry>& entries) {
  std::string text;
  for (const ContentsEntry& entry : entries) {
    text += entry.change == Change::kReplaced ? kReplacedWord : kAddedWord;
    text += '\t' + entry.path + '\n';
  }
  return text;
}

std::string FormatMade(const MadeByImport& made) {
  std::string text;
  for (const std::string& folder : made.folders) {
    text += std::string(kFolderWord) + '\t' + folder + '\n';
  }
  for (const PlacedFile& file : made.files) {
    text += std::string(kFileWord) + '\t' + std::to_string(file.size) + '\t' +
            std::to_string(file.modified_ns) + '\t' + file.path + '\n';
  }
  return text;
}

std::vector<ContentsEntry> ParseContents(std::string_view text) {
  std::vector<ContentsEntry> entries;
  ForEachLine(text, [&](const std::vector<std::string_view>& fields) {
    if (fields.size() != 2 || (fields[0] != kReplacedWord && fields[0] != kAddedWord)) {
      throw std::invalid_argument("expected \"ersetzt\" or \"neu\", a tab and a path");
    }
    entries.push_back(
        {fields[0] == kReplacedWord ? Change::kReplaced : Change::kAdded, CheckedPath(fields[1])});
  });
  return entries;
}

MadeByImport ParseMade(std::string_view text) {
  MadeByImport made;
  ForEachLine(text, [&](const std::vector<std::string_view>& fields) {
    if (fields.size() == 2 && fields[0] == kFolderWord) {
      made.folders.push_back(CheckedPath(fields[1]));
      return;
    }
    // Size and time are parsed only when there are four fields, so a wrong field count fails the
    // same check as a bad number. fields[0] always exists because Split returns at least one part.
    const std::optional<std::uintmax_t> size =
        fields.size() == 4 ? ParseNumber<std::uintmax_t>(fields[1]) : std::nullopt;
    const std::optional<std::int64_t> modified =
        fields.size() == 4 ? ParseNumber<std::int64_t>(fields[2]) : std::nullopt;
    if (fields[0] != kFileWord || !size || !modified) {
      throw std::invalid_argument(
          "expected \"Ordner\" and a path, or \"Datei\", size, time and a path, split by tabs");
    }
    made.files.push_back({CheckedPath(fields[3]), *size, *modified});
  });
  return made;
}

}  // namespace qorv::import_backup
