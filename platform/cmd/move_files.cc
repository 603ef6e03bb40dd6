#include "platform/cmd/move_files.h"

#include <filesystem>

#include "platform/cmd/command_text.h"
#include "platform/error.h"
#include "platform/fileapi.h"
#include "platform/winpath.h"

namespace qorv::platform::cmd {
namespace fs = std::filesystem;

namespace {

struct Source {
  std::string windows_folder;
  std::vector<std::string> names;
  bool pattern = false;
};

std::string FolderOf(const std::string& windows_path) {
  std::size_t separator = windows_path.find_last_of("\\/");
  return separator == windows_path.npos ? std::string(".") : windows_path.substr(0, separator + 1);
}

bool HasWildcard(std::string_view windows_path) {
  std::size_t separator = windows_path.find_last_of("\\/");
  std::size_t start = separator == windows_path.npos ? 0 : separator + 1;
  return windows_path.find_first_of("*?", start) != windows_path.npos;
}

Source MatchingFiles(const std::string& windows_source) {
  Source source{FolderOf(windows_source), {}, HasWildcard(windows_source)};
  for (const fileapi::FoundFile& found : fileapi::FindFiles(windows_source)) {
    if (!found.directory) source.names.push_back(found.name);
  }
  return source;
}

bool IsFolder(const std::string& windows_path) {
  std::error_code ignored;
  return fs::is_directory(winpath::ToHost(windows_path), ignored);
}

// A new name in an existing folder, for renaming a single file.
bool IsNewNameInFolder(const std::string& windows_path) {
  if (windows_path.ends_with('\\') || windows_path.ends_with('/')) return false;
  std::error_code ignored;
  return fs::is_directory(winpath::ToHost(windows_path).parent_path(), ignored);
}

bool MoveFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error == std::errc::cross_device_link) {
    error.clear();
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
      fs::remove(from, error);
    }
  }
  return !error;
}

int MoveInto(const Source& source, const std::string& windows_destination, std::ostream& error) {
  fs::path from_folder = winpath::ToHost(source.windows_folder);
  int status = 0;
  for (const std::string& name : source.names) {
    try {
      if (MoveFile(from_folder / name, winpath::ToHost(windows_destination + "\\" + name))) {
        continue;
      }
    } catch (const Error&) {
      // Falls through to the report: the name cannot exist in the destination.
    }
    error << "move: cannot move " << name << " to " << windows_destination << "\n";
    status = 1;
  }
  return status;
}

int Rename(const Source& source, const std::string& windows_destination, std::ostream& error) {
  fs::path from = winpath::ToHost(source.windows_folder) / source.names.front();
  if (MoveFile(from, winpath::ToHost(windows_destination))) return 0;
  error << "move: cannot move " << source.names.front() << " to " << windows_destination << "\n";
  return 1;
}

}  // namespace

int MoveFiles(const std::vector<std::string>& words, std::ostream& error) {
  Operands operands = SortSwitches(words);
  bool switches_understood =
      operands.switches.empty() || (operands.switches.size() == 1 && operands.switches[0] == "/Y");
  if (!switches_understood || operands.operands.size() != 2 || operands.operands[1].empty()) {
    error << "move: expected [/Y], a source and a destination\n";
    return 1;
  }
  const std::string& destination = operands.operands[1];
  Source source = MatchingFiles(operands.operands[0]);
  if (source.names.empty()) {
    error << "move: no file matches " << operands.operands[0] << "\n";
    return 1;
  }
  if (IsFolder(destination)) return MoveInto(source, destination, error);
  if (!source.pattern && IsNewNameInFolder(destination)) return Rename(source, destination, error);
  error << "move: no such destination folder: " << destination << "\n";
  return 1;
}

}  // namespace qorv::platform::cmd
