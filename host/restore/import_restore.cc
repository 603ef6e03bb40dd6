/*
 * Undoes an import from a backup folder under Plugins\, taking the last one listed unless one is
 * named. Restore::Run first parses the contents list and the optional list of what the import
 * made, and resolves every path, so a bad list, a missing kept file or an unknown drive throws
 * before anything changes. It then moves kept files back, removes added files that are still as
 * placed and removes made folders that are empty. Last it deletes the backup, or rewrites its list
 * with the entries still open. Progress goes to out, problems to err, and the counts and leftovers
 * to the returned outcome.
 */
#include "host/restore/import_restore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "contract/import_backup_layout.h"
#include "host/prefix/host_layout.h"
#include "platform/error.h"
#include "platform/files/file_bytes.h"
#include "platform/files/file_copy.h"
#include "platform/files/tree_removal.h"
#include "platform/files/winpath.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;
namespace winpath = platform::winpath;
using import_backup::Change;
using import_backup::ContentsEntry;

class RestoreError : public std::runtime_error {
 public:
  // The prefix marks every failure of this command in one way, whichever helper threw it.
  explicit RestoreError(const std::string& what) : std::runtime_error("restore-import: " + what) {}
};

fs::path BackupRoot() { return winpath::ToHost(Join(kPluginFolder, import_backup::kFolderName)); }

std::string BackupName(const fs::path& root, const std::optional<std::string>& wanted) {
  const std::vector<std::string> backups = import_backup::BackupsIn(root);
  const std::string where = winpath::ToWindows(root);
  if (!wanted) {
    if (backups.empty())
      throw RestoreError("no import to take back: " + where + " holds no backup");
    // BackupsIn's order is used as given; the last entry is taken.
    return backups.back();
  }
  if (std::ranges::find(backups, *wanted) == backups.end()) {
    throw RestoreError("no backup " + *wanted + " in " + where);
  }
  return *wanted;
}

std::string ReadList(const fs::path& file, bool required) {
  std::optional<std::string> text = platform::file_bytes::Read(file);
  // A missing optional list reads as empty text, which goes to the parser.
  if (!text && required) throw RestoreError("cannot read " + winpath::ToWindows(file));
  return text.value_or("");
}

template <typename Parse>
auto ParseList(const fs::path& file, bool required, Parse parse) {
  try {
    return parse(ReadList(file, required));
  } catch (const std::invalid_argument& error) {
    // Parse failures are rethrown as RestoreError naming the file, so callers meet a single error
    // type.
    throw RestoreError(winpath::ToWindows(file) + " " + error.what());
  }
}

// The host path of a listed path; a drive the prefix does not know ends the restore.
fs::path HostPath(const std::string& windows_path) {
  try {
    return winpath::ToHost(windows_path);
  } catch (const platform::Error&) {
    throw RestoreError("no drive for " + windows_path);
  }
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  // Compares whole path components: /a/b is inside /a, but /a/bc is not inside /a/b, as a plain
  // string-prefix test would claim.
  const auto [end, unused] = std::ranges::mismatch(folder, path);
  return end == folder.end();
}

// A kept file: a plain file or a link of its own inside the backup folder, never reached
// through a link that leads elsewhere.
fs::path KeptFile(const fs::path& backup, const std::string& windows_path) {
  std::string relative = import_backup::KeptPath(windows_path);
  std::ranges::replace(relative, '\\', '/');
  const fs::path kept = backup / relative;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(kept, error);
  // Only the parent is resolved, so the kept file may itself be a link, while its folder must
  // resolve inside the real backup folder.
  const fs::path parent = fs::weakly_canonical(kept.parent_path(), error);
  if (error || !(fs::is_regular_file(status) || fs::is_symlink(status)) ||
      !IsInside(parent, fs::canonical(backup))) {
    throw RestoreError("the kept file of " + windows_path + " is missing from " +
                       winpath::ToWindows(backup));
  }
  return kept;
}

// Puts a kept file back in one step, replacing what the import placed there.
bool PutBack(const fs::path& kept, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  // A rename on one file system replaces the target in a single step and empties the kept place at
  // the same time.
  if (rename(kept.c_str(), target.c_str()) == 0) return true;
  // Only a cross-device failure falls back to copying, and a kept link is not copied.
  if (errno != EXDEV || fs::is_symlink(fs::symlink_status(kept, error))) return false;
  fs::path partial = target;
  // The copy is made beside the target, so the final rename stays on one file system.
  partial += ".qorv-restore";
  try {
    if (platform::file_copy::Copy(kept, partial, false) &&
        rename(partial.c_str(), target.c_str()) == 0) {
      // The kept file is deleted only once the target holds the copy; the result reports that
      // deletion.
      return fs::remove(kept, error);
    }
  } catch (const platform::Error&) {
  }
  fs::remove(partial, error);
  return false;
}

// Whether the file still is what the import placed.
bool Unchanged(const fs::path& target, const import_backup::MadeByImport& made,
               const std::string& windows_path) {
  // Placed files are matched by their Windows path. An added file that is not listed counts as
  // changed and is left in place.
  const auto placed = std::ranges::find(made.files, windows_path, &import_backup::PlacedFile::path);
  return placed != made.files.end() && import_backup::PlacedFileAt(target, windows_path) == *placed;
}

class Restore {
 public:
  Restore(fs::path backup, std::ostream& out, std::ostream& err)
      : backup_(std::move(backup)), out_(out), err_(err) {}

  RestoreOutcome Run() {
    const auto entries =
        ParseList(backup_ / import_backup::kContentsFile, true, import_backup::ParseContents);
    const auto made =
        ParseList(backup_ / import_backup::kMadeFile, false, import_backup::ParseMade);
    std::vector<std::pair<ContentsEntry, fs::path>> checked;
    // Resolved only to check them: an unknown drive throws here, before any file is touched.
    for (const std::string& folder : made.folders) HostPath(folder);
    for (const ContentsEntry& entry : entries) {
      HostPath(entry.path);
      checked.emplace_back(
          entry, entry.change == Change::kReplaced ? KeptFile(backup_, entry.path) : fs::path());
    }
    // Every replaced file goes back before any added file is removed.
    for (const auto& [entry, kept] : checked) {
      if (entry.change == Change::kReplaced) PutBackReplaced(entry, kept);
    }
    for (const auto& [entry, kept] : checked) {
      if (entry.change == Change::kAdded) RemoveAdded(entry, made);
    }
    // Runs after the files are gone; rmdir fails on a folder that is not empty, so a folder still
    // holding other files stays, silently.
    RemoveMadeFolders(made.folders);
    FinishBackup();
    return outcome_;
  }

 private:
  void PutBackReplaced(const ContentsEntry& entry, const fs::path& kept) {
    if (PutBack(kept, HostPath(entry.path))) {
      out_ << "restored " << entry.path << '\n';
      ++outcome_.restored;
      return;
    }
    err_ << "not restored " << entry.path << ": " << std::strerror(errno) << '\n';
    // Kept so that the rewritten list lets a later run try this entry again.
    still_open_.push_back(entry);
    outcome_.left.push_back(entry.path);
  }

  void RemoveAdded(const ContentsEntry& entry, const import_backup::MadeByImport& made) {
    const std::string& windows_path = entry.path;
    const fs::path target = HostPath(windows_path);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error))) {
      out_ << "already gone " << windows_path << '\n';
    } else if (!Unchanged(target, made, windows_path)) {
      err_ << "left " << windows_path << ": changed since the import\n";
      // Counted as left but not kept as open, so no later run tries it again.
      outcome_.left.push_back(windows_path);
    } else if (fs::remove(target, error)) {
      out_ << "removed " << windows_path << '\n';
      ++outcome_.removed;
    } else {
      err_ << "not removed " << windows_path << ": " << error.message() << '\n';
      still_open_.push_back(entry);
      outcome_.left.push_back(windows_path);
    }
  }

  void RemoveMadeFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      if (rmdir(HostPath(folder).c_str()) == 0) out_ << "removed folder " << folder << '\n';
    }
  }

  // The backup goes once nothing of it is needed; else its list names only what is still
  // to be done, so that the next try takes up where this one stopped. A new file changed
  // since the import is the user's now.
  void FinishBackup() {
    const std::string where = winpath::ToWindows(backup_);
    if (!still_open_.empty()) {
      // Entries already done, and added files changed since the import, drop out of the list here.
      platform::file_bytes::Replace(backup_ / import_backup::kContentsFile,
                                    import_backup::FormatContents(still_open_));
      err_ << "backup kept: " << where << '\n';
      return;
    }
    if (!platform::tree_removal::RemoveTree(backup_)) {
      err_ << "backup not removed: " << where << '\n';
      outcome_.left.push_back(where);
      return;
    }
    std::error_code ignored;
    // remove deletes a folder only when it is empty, so the shared backup root goes with its last
    // backup.
    fs::remove(backup_.parent_path(), ignored);  // only when no other backup is left
    out_ << "backup removed " << where << '\n';
  }

  fs::path backup_;
  std::ostream& out_;
  std::ostream& err_;
  // The entries to try again on a later run; when it is empty, the backup can go.
  std::vector<ContentsEntry> still_open_;
  RestoreOutcome outcome_;
};

}  // namespace

RestoreOutcome RestoreImport(const std::optional<std::string>& backup_name, std::ostream& out,
                             std::ostream& err) {
  const fs::path root = BackupRoot();
  return Restore(root / BackupName(root, backup_name), out, err).Run();
}

}  // namespace qorv::host
