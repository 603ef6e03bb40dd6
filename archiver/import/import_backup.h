#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archiver/import/member_moves.h"
#include "contract/import_backup_layout.h"

namespace qorv::carrovan {

// What the moves of one import will do to this installation, found before the first one.
struct PlacementPlan {
  std::vector<import_backup::ContentsEntry> files;  // in move order
  std::vector<std::string> folders_to_make;         // deepest first
};

// Every file the moves will replace or place where none was, and the destination folders
// they will make. Follows the move command's rules: names matched ignoring case, the first
// of two names that differ only in case, nothing onto a folder or a read-only file.
PlacementPlan PlanPlacement(const std::string& staging_folder,
                            const std::vector<MemberMove>& moves);

// Thrown when a file that the import would replace could not be kept.
class KeepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One import's backup in the plug-in folder's Sicherung\ folder, from which restore-import
// takes the import back.
class ImportBackup {
 public:
  // Which file stands at a path: its device and inode.
  using FileIdentity = std::pair<std::uintmax_t, std::uintmax_t>;

  // Keeps every file the plan replaces in a new backup folder, as a second name of the file
  // where the file system allows, else as a copy, and lists the plan beside it. None when
  // the plan places nothing. The backups beyond the newest five are removed. Throws
  // KeepFailed, having removed the new folder, when anything could not be kept.
  static std::optional<ImportBackup> Keep(const std::string& plugin_folder,
                                          const PlacementPlan& plan);

  // After the moves: lists only what they did (a file a move could not replace is no longer
  // kept, and the backup goes when nothing was placed), and notes how each new file looks,
  // so that taking the import back removes it only while nobody has changed it.
  void RecordPlacedFiles() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  ImportBackup(std::filesystem::path folder, PlacementPlan plan,
               std::vector<FileIdentity> replaced);

  std::filesystem::path folder_;  // host path
  PlacementPlan plan_;
  std::vector<FileIdentity> replaced_;  // before the moves, one per file of the plan
};

}  // namespace qorv::carrovan
