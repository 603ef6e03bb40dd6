#include "platform/cmd/move_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/cmd/command_text.h"
#include "platform/error.h"
#include "platform/files/file_mode.h"
#include "platform/files/fileapi.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"

namespace qorv::platform::cmd {
namespace fs = std::filesystem;

namespace {

struct Source {
  std::string windows_folder;
  std::vector<fileapi::FoundFile> files;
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
    if (!found.directory || found.special) source.files.push_back(found);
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

// Why the file may not take the place of `to`, or nullptr when it may. A link is never
// moved: across file systems its target's bytes would be copied in its place.
const char* Refusal(const fileapi::FoundFile& file, const fs::path& to, bool replace) {
  if (file.special) return "not a plain file";
  struct stat info;
  if (lstat(to.c_str(), &info) != 0) return nullptr;
  if (S_ISDIR(info.st_mode)) return "a folder of that name is in the way";
  if (!replace) return "a file of that name exists";
  if (IsReadOnly(info.st_mode)) return "access denied";
  return nullptr;
}

// Across file systems the copy goes to a new name first, so that the file it replaces is
// never written through, and stays whole when the copy fails.
bool CopyThenRemove(const fs::path& from, const fs::path& to, std::error_code& error) {
  fs::path partial = to;
  partial += ".qorv-move";
  if (fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error)) {
    fs::rename(partial, to, error);
    if (!error) return fs::remove(from, error);
  }
  std::error_code ignored;
  fs::remove(partial, ignored);
  return false;
}

bool MoveFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error == std::errc::cross_device_link) {
    error.clear();
    CopyThenRemove(from, to, error);
  }
  return !error;
}

class Mover {
 public:
  Mover(std::ostream& error, bool replace) : error_(error), replace_(replace) {}

  // Moves the file from `from_folder` to `to`, the host path of `windows_to`.
  void Move(const fs::path& from_folder, const fileapi::FoundFile& file, const fs::path& to,
            const std::string& windows_to, const std::string& shown_destination) {
    const std::string folded = textcase::Fold(windows_to);
    if (auto earlier = moved_.find(folded); earlier != moved_.end()) {
      Fail(file.name, shown_destination, "differs only in letter case from " + earlier->second);
      return;
    }
    if (const char* refusal = Refusal(file, to, replace_)) {
      Fail(file.name, shown_destination, refusal);
      return;
    }
    if (MoveFile(from_folder / file.name, to)) {
      moved_.emplace(folded, file.name);
      return;
    }
    Fail(file.name, shown_destination, "cannot move");
  }

  void CannotMove(const fileapi::FoundFile& file, const std::string& shown_destination) {
    Fail(file.name, shown_destination, "cannot move");
  }

  int status() const { return status_; }

 private:
  void Fail(const std::string& name, const std::string& destination, const std::string& why) {
    error_ << "move: " << name << " to " << destination << ": " << why << "\n";
    status_ = 1;
  }

  std::ostream& error_;
  bool replace_;
  int status_ = 0;
  // Destinations filled by this command, by their case-folded Windows path.
  std::map<std::string, std::string> moved_;
};

// A host file name a Windows folder can hold: a backslash in it would name a subfolder.
bool IsWindowsName(const std::string& name) {
  return winpath::IsValidName(name) && name.find('\\') == name.npos;
}

// The entries of a destination folder by their case-folded names, listed once: finding
// each new name's place by listing the folder again made a move of many files into one
// folder take a time growing with the square of their number.
class FolderIndex {
 public:
  explicit FolderIndex(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ignored)) {
      Add(entry.path().filename().string());
    }
  }

  // Where the name goes: the entry equal to it ignoring case, else the name itself.
  fs::path PathOf(const std::string& name) const {
    auto found = names_.find(textcase::Fold(name));
    return folder_ / (found == names_.end() ? name : found->second);
  }

  void Add(const std::string& name) { names_.emplace(textcase::Fold(name), name); }

 private:
  fs::path folder_;
  std::map<std::string, std::string> names_;
};

int MoveInto(const Source& source, const std::string& windows_destination, Mover& mover) {
  const fs::path from_folder = winpath::ToHost(source.windows_folder);
  FolderIndex destination(winpath::ToHost(windows_destination));
  for (const fileapi::FoundFile& file : source.files) {
    if (!IsWindowsName(file.name)) {
      mover.CannotMove(file, windows_destination);
      continue;
    }
    mover.Move(from_folder, file, destination.PathOf(file.name),
               windows_destination + "\\" + file.name, windows_destination);
    destination.Add(file.name);
  }
  return mover.status();
}

int Rename(const Source& source, const std::string& windows_destination, Mover& mover) {
  try {
    mover.Move(winpath::ToHost(source.windows_folder), source.files.front(),
               winpath::ToHost(windows_destination), windows_destination, windows_destination);
  } catch (const Error&) {
    mover.CannotMove(source.files.front(), windows_destination);
  }
  return mover.status();
}

}  // namespace

int MoveFiles(const std::vector<std::string>& words, std::ostream& error) {
  Operands operands = SortSwitches(words);
  bool replace = operands.switches.size() == 1 && operands.switches[0] == "/Y";
  bool switches_understood = operands.switches.empty() || replace;
  if (!switches_understood || operands.operands.size() != 2 || operands.operands[1].empty()) {
    error << "move: expected [/Y], a source and a destination\n";
    return 1;
  }
  const std::string& destination = operands.operands[1];
  Source source = MatchingFiles(operands.operands[0]);
  if (source.files.empty()) {
    error << "move: no file matches " << operands.operands[0] << "\n";
    return 1;
  }
  Mover mover(error, replace);
  if (IsFolder(destination)) return MoveInto(source, destination, mover);
  if (!source.pattern && IsNewNameInFolder(destination)) return Rename(source, destination, mover);
  error << "move: no such destination folder: " << destination << "\n";
  return 1;
}

}  // namespace qorv::platform::cmd
