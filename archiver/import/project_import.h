#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archiver/import/member_moves.h"

namespace qorv::carrovan {

class frmMain;
struct Unpacker;

// "Importieren": unpacks a project archive that the user picks into the staging folder and
// moves its members to their places in this installation. One object per button press.
class ProjectImport {
 public:
  explicit ProjectImport(frmMain& window);

  // Runs the whole command; every outcome is told to the user in a message box.
  void Run();

 private:
  bool PluginIsSetUp() const;
  // Where the host keeps its per-machine settings file, ending in "\"; none when the
  // host has never written it.
  std::optional<std::string> FindMachineSettingsFolder() const;
  void PreselectArchiveType();
  // False when the user cancels.
  bool ChooseArchive();
  // False when something stays in the staging folder.
  bool EmptyStagingFolder() const;
  std::string ToolPath(const Unpacker& unpacker) const;
  // False when the unpacker's path is not set; the user has been told.
  bool UnpackerIsConfigured(const Unpacker& unpacker) const;
  // False when the archive does not begin as its type, or the unpacker could not be started
  // or failed.
  bool Unpack(const Unpacker& unpacker) const;
  std::string ChooseMusicFolder() const;
  // False when the project's files may not be placed.
  bool WriteStageImagePath() const;
  // Without `place_project`, the project's files stay in the staging folder. Keeps what the
  // moves will replace first; none, with nothing moved, when that fails.
  std::optional<PlacedMembers> PlaceMembers(const std::string& machine_settings_folder,
                                            const std::string& music_folder,
                                            bool place_project) const;
  // False when anything is left of the staging folder.
  bool RemoveStagingFolder() const;
  void ReportKeepFailure() const;
  void ReportUnpackFailure() const;
  void ReportStagingFolderLeft() const;
  // The links of the archive that were not taken as copies of their files.
  void ReportLinksNotTaken(const std::vector<std::string>& links) const;
  void ReportResult(const PlacedMembers& members) const;

  frmMain& window_;
  std::string staging_folder_;
  std::string archive_path_;
};

}  // namespace qorv::carrovan
