#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "archiver/plugin/frm_main.h"
#include "tests/archiver/carrovan_fixture.h"
#include "tests/archiver/import/host_project.h"
#include "tests/archiver/import/project_archive.h"

namespace qorv::carrovan {

// A prefix with the stand-in cmd.exe, drive Z: for the machine's own bsdtar and unzip, the
// host's machine settings file, a configured plug-in that does not ask for a music folder,
// an open project "Gala", and the tool window loaded. Archives are made in a work folder
// beside the prefix, outside every drive but Z:, and so is a decoy folder that no import
// may touch.
class ImportTest : public CarrovanTest {
 public:
  static constexpr const char* kProjectBase = R"(C:\Shows\Gala\Gala)";
  static constexpr const char* kDone =
      R"(msgbox "Fertig" "Importieren abgeschlossen, bitte Quorvane neustarten" -> ok)";
  static constexpr const char* kUnpackFailed =
      R"(msgbox "Fehler" "Das Archiv konnte nicht entpackt werden" -> ok)";
  static constexpr const char* kStagingFolderLeft =
      R"(msgbox "Fehler" "Der Ordner C:\windows\temp\qorv_carrovan konnte nicht entfernt werden" -> ok)";
  static constexpr const char* kNothingPlaced =
      R"(msgbox "Fehler" "Das Archiv enthält nichts, was übernommen werden kann" -> ok)";

 protected:
  ImportTest();

  // Presses "Importieren", choosing the archive (a host path) in the open dialog.
  void Import(const std::filesystem::path& archive);

  // Host paths of the places the import fills.
  std::filesystem::path HostFolder() const { return prefix.drive_c() / "Program Files/Quorvane"; }
  std::filesystem::path ProjectFolder() const { return prefix.drive_c() / "Shows/Gala"; }
  std::filesystem::path StagingFolder() const {
    return prefix.drive_c() / "windows/temp/qorv_carrovan";
  }
  static std::filesystem::path SpecialFolder(int csidl);
  static std::filesystem::path HostSettingsFolder(int csidl);

  // Every file and folder below `folder` by relative path, a file with its bytes, a folder
  // with "<dir>", a link with "-> target".
  static std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

  // The box that names the archive's links not taken, members as the box joins them.
  static std::string LinksNotTaken(const std::string& members);

  // Lines of the message boxes shown, without the dialogs.
  std::vector<std::string> MessageLines() const;

  com::ComPtr<frmMain> window = frmMain::Instance();
  // As deep below the scratch folder as the staging folder is, so that a member named
  // "../../../../../decoy/x" means the same file beside the prefix to packer and unpacker.
  ProjectArchive archive{prefix.folder() / "work" / "a" / "b" / "c"};
  std::filesystem::path decoy = prefix.folder() / "decoy";
};

}  // namespace qorv::carrovan
