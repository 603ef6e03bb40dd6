/*
 * Works out, before any move runs, which files the import's moves will add or replace. It keeps
 * the files about to be replaced in a new numbered backup folder, and afterwards cuts that backup
 * down to what the moves really did. PlanPlacement runs a Planner over the moves in order. Keep
 * records each target's device and inode and links or copies the replaced files. RecordPlacedFiles
 * must run after the moves, since it compares those identities with what then stands at each
 * target; replaced_ and the plan's files share indexes.
 */
#include "archiver/import/import_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <set>

#include "platform/error.h"
#include "platform/files/file_bytes.h"
#include "platform/files/file_copy.h"
#include "platform/files/file_mode.h"
#include "platform/files/fileapi.h"
#include "platform/files/tree_removal.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
namespace fileapi = platform::fileapi;
namespace winpath = platform::winpath;
using import_backup::Change;
using import_backup::ContentsEntry;

// The entries of a destination folder by their case-folded names, listed once.
std::map<std::string, std::string> FolderEntries(const fs::path& folder) {
  // Keyed by folded name. emplace keeps the first spelling the listing yields when two names fold
  // alike, and a folder that cannot be listed gives an empty map.
  std::map<std::string, std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    names.emplace(platform::textcase::Fold(name), name);
  }
  return names;
}

bool Movable(const fileapi::FoundFile& file) {
  return !file.directory && !file.special && winpath::IsValidName(file.name) &&
         file.name.find('\\') == file.name.npos;
}

// Whether the move will put a file at `target`, and what it finds there.
std::optional<Change> ChangeAt(const fs::path& target) {
  struct stat info;
  if (lstat(target.c_str(), &info) != 0) return Change::kAdded;
  // A folder or a read-only plain file gets no entry, because the move never writes over it. A
  // link is lstat-ed, not followed, so it counts as replaced.
  if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && platform::IsReadOnly(info.st_mode))) {
    return std::nullopt;
  }
  return Change::kReplaced;
}

class Planner {
 public:
  explicit Planner(const std::string& staging_folder) : staging_folder_(staging_folder) {}

  void Add(const MemberMove& move) {
    if (move.destination.empty()) return;
    fs::path folder;
    try {
      folder = winpath::ToHost(move.destination);
    } catch (const platform::Error&) {
      return;  // the move cannot reach it either
    }
    // A destination ending in a separator, like "/x/Devices/", has an empty filename. parent_path
    // turns it into "/x/Devices", so the listing and the ancestor walk start at the folder itself.
    if (!folder.has_filename()) folder = folder.parent_path();
    const std::map<std::string, std::string> entries = FolderEntries(folder);
    bool places_any = false;
    for (const fileapi::FoundFile& file : fileapi::FindFiles(staging_folder_ + move.Source())) {
      if (!Movable(file)) continue;
      const std::string folded = platform::textcase::Fold(file.name);
      const auto existing = entries.find(folded);
      // An existing entry whose name differs only in case keeps its own spelling, because the move
      // writes onto it: a staged "Foo.DDF" meeting "foo.ddf" targets "foo.ddf".
      const fs::path target = folder / (existing == entries.end() ? file.name : existing->second);
      // The folded target is claimed even when ChangeAt yields nothing. A later file whose target
      // differs only in case, in this move or a later one, is then skipped, so the first one wins.
      if (!planned_.insert(platform::textcase::Fold(target.string())).second) continue;
      if (const std::optional<Change> change = ChangeAt(target)) {
        plan_.files.push_back({*change, winpath::ToWindows(target)});
        places_any = true;
      }
    }
    if (places_any) AddMissingFolders(folder);
  }

  PlacementPlan Take() {
    // Sorts by component count, most first, so a/b/c comes before a/b. Ties keep no fixed order.
    std::ranges::sort(made_folders_, [](const fs::path& a, const fs::path& b) {
      return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const fs::path& folder : made_folders_) {
      plan_.folders_to_make.push_back(winpath::ToWindows(folder));
    }
    return std::move(plan_);
  }

 private:
  void AddMissingFolders(fs::path folder) {
    std::error_code ignored;
    // Climbs until an ancestor exists (a dangling link counts as existing) or the root is reached.
    // For /a/b/c where only /a exists, it records /a/b/c and then /a/b.
    for (; folder.has_relative_path() && !fs::exists(fs::symlink_status(folder, ignored));
         folder = folder.parent_path()) {
      if (std::ranges::find(made_folders_, folder) == made_folders_.end()) {
        made_folders_.push_back(folder);
      }
    }
  }

  // A reference, not a copy: the caller's string must outlive the planner, as PlanPlacement's
  // parameter does.
  const std::string& staging_folder_;
  PlacementPlan plan_;
  std::set<std::string> planned_;
  std::vector<fs::path> made_folders_;
};

ImportBackup::FileIdentity IdentityOf(const fs::path& file) {
  struct stat info;
  if (lstat(file.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino};
}

fs::path HostPathInBackup(const fs::path& backup_folder, const std::string& windows_path) {
  std::string relative = import_backup::KeptPath(windows_path);
  std::ranges::replace(relative, '\\', '/');
  return backup_folder / relative;
}

// A second name for the file, which survives the move that replaces the first; a copy
// where no second name can be made (another file system, too many names, a file that may
// not be linked), and a failure when neither can.
void KeepFile(const fs::path& file, const fs::path& kept) {
  fs::create_directories(kept.parent_path());
  if (link(file.c_str(), kept.c_str()) == 0) return;
  if (fs::is_symlink(fs::symlink_status(file))) {
    fs::copy_symlink(file, kept);
  } else if (!platform::file_copy::Copy(file, kept, true)) {
    throw KeepFailed("cannot copy " + file.string());
  }
}

// The folder that holds the backups, never a link that would lead elsewhere.
fs::path BackupRoot(const std::string& plugin_folder) {
  const fs::path root =
      winpath::ToHost(plugin_folder + "\\" + std::string(import_backup::kFolderName));
  std::error_code error;
  // An existing folder is no error here. The symlink_status check then refuses a link or anything
  // that is not a folder.
  fs::create_directory(root, error);
  if (error || !fs::is_directory(fs::symlink_status(root))) {
    throw KeepFailed("no backup folder " + root.string());
  }
  return root;
}

fs::path NewBackupFolder(const fs::path& root) {
  const std::time_t now = std::time(nullptr);
  std::tm local_time{};
  localtime_r(&now, &local_time);
  // Counts up from 1 until mkdir makes a new folder. EEXIST means that name is taken and the next
  // number is tried; any other error throws KeepFailed.
  for (int number = 1;; ++number) {
    const fs::path folder = root / import_backup::BackupName(local_time, number);
    if (mkdir(folder.c_str(), 0777) == 0) return folder;
    if (errno != EEXIST) throw KeepFailed("cannot make " + folder.string());
  }
}

void WriteList(const fs::path& file, std::string_view text) {
  if (!platform::file_bytes::Replace(file, text)) throw KeepFailed("cannot write " + file.string());
}

void RemoveOldBackups(const fs::path& root) {
  const std::vector<std::string> backups = import_backup::BackupsIn(root);
  // Written as i + kept < size so that having fewer backups than kept cannot wrap the unsigned
  // subtraction. With seven listed and five kept, backups[0] and backups[1] are removed.
  for (std::size_t i = 0; i + import_backup::kBackupsKept < backups.size(); ++i) {
    platform::tree_removal::RemoveTree(root / backups[i]);
  }
}

}  // namespace

PlacementPlan PlanPlacement(const std::string& staging_folder,
                            const std::vector<MemberMove>& moves) {
  Planner planner(staging_folder);
  for (const MemberMove& move : moves) planner.Add(move);
  return planner.Take();
}

ImportBackup::ImportBackup(fs::path folder, PlacementPlan plan, std::vector<FileIdentity> replaced)
    : folder_(std::move(folder)), plan_(std::move(plan)), replaced_(std::move(replaced)) {}

std::optional<ImportBackup> ImportBackup::Keep(const std::string& plugin_folder,
                                               const PlacementPlan& plan) {
  if (plan.files.empty()) return std::nullopt;
  const bool all_plain = std::ranges::all_of(plan.files, [](const ContentsEntry& entry) {
    return import_backup::IsPlainFullPath(entry.path);
  });
  // Checked before anything is made on disk, so a refused plan leaves the disk untouched.
  if (!all_plain) throw KeepFailed("a path that the backup list cannot hold");
  const fs::path root = BackupRoot(plugin_folder);
  const fs::path folder = NewBackupFolder(root);
  std::vector<FileIdentity> replaced;
  try {
    for (const ContentsEntry& entry : plan.files) {
      // An identity is taken for every entry, added ones included, so replaced stays index-aligned
      // with plan.files for RecordPlacedFiles.
      replaced.push_back(IdentityOf(winpath::ToHost(entry.path)));
      if (entry.change == Change::kReplaced) {
        KeepFile(winpath::ToHost(entry.path), HostPathInBackup(folder, entry.path));
      }
    }
    WriteList(folder / import_backup::kContentsFile, import_backup::FormatContents(plan.files));
    WriteList(folder / import_backup::kMadeFile,
              import_backup::FormatMade({plan.folders_to_make, {}}));
  } catch (const std::exception& error) {
    platform::tree_removal::RemoveTree(folder);
    std::error_code ignored;
    // Removing the root succeeds only when it is empty, so earlier backups keep it in place.
    fs::remove(root, ignored);
    throw KeepFailed(error.what());
  }
  RemoveOldBackups(root);
  return ImportBackup(folder, plan, std::move(replaced));
}

void ImportBackup::RecordPlacedFiles() const {
  std::vector<ContentsEntry> placed;
  import_backup::MadeByImport made{plan_.folders_to_make, {}};
  for (std::size_t i = 0; i < plan_.files.size(); ++i) {
    const ContentsEntry& entry = plan_.files[i];
    const fs::path target = winpath::ToHost(entry.path);
    struct stat info;
    const bool present = lstat(target.c_str(), &info) == 0;
    // If the same device and inode still stand at the target, the move did not replace the file.
    // Its kept name is dropped and the entry leaves the list.
    if (entry.change == Change::kReplaced && present && IdentityOf(target) == replaced_[i]) {
      std::error_code ignored;
      fs::remove(HostPathInBackup(folder_, entry.path), ignored);
      continue;
    }
    // An added file that is absent was never placed. A replaced target that is now absent stays
    // listed and kept.
    if (entry.change == Change::kAdded && !present) continue;
    placed.push_back(entry);
    if (entry.change != Change::kAdded) continue;
    if (auto file = import_backup::PlacedFileAt(target, entry.path)) made.files.push_back(*file);
  }
  if (placed.empty()) {
    platform::tree_removal::RemoveTree(folder_);
    std::error_code ignored;
    // As in Keep, the backup root goes only when nothing else is in it.
    fs::remove(folder_.parent_path(), ignored);
    return;
  }
  platform::file_bytes::Replace(folder_ / import_backup::kContentsFile,
                                import_backup::FormatContents(placed));
  platform::file_bytes::Replace(folder_ / import_backup::kMadeFile,
                                import_backup::FormatMade(made));
}

}  // namespace qorv::carrovan
