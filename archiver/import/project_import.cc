#include "archiver/import/project_import.h"

#include "archiver/export/open_project.h"
#include "archiver/import/archive_signature.h"
#include "archiver/import/import_backup.h"
#include "archiver/import/import_command_lines.h"
#include "archiver/import/member_moves.h"
#include "archiver/import/staged_links.h"
#include "archiver/import/staged_tree_sweep.h"
#include "archiver/import/wrapped_project.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "archiver/plugin/settings_file.h"
#include "archiver/support/app_path.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_carrovan.h"
#include "archiver/support/mod_output.h"
#include "archiver/support/skip_on_error.h"
#include "platform/error.h"
#include "platform/files/fileapi.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/processes/process.h"
#include "platform/text/normal_form.h"
#include "platform/text/textcase.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/msgbox.h"

namespace qorv::carrovan {

namespace ui = platform::ui;
namespace layout = archive_layout;
using platform::normal_form::Composed;
using platform::textcase::EqualIgnoringCase;

struct Unpacker {
  std::string_view archive_type;
  std::string_view tool;  // its key in the section Paths
  std::string (*command_line)(std::string_view tool_short_path, std::string_view archive_path,
                              std::string_view staging_folder);
};

namespace {

constexpr Unpacker kUnpackers[] = {
    {"bz2", "bsdtar", import_command_lines::UnpackBz2},
    {"zip", "unzip", import_command_lines::UnpackZip},
};

constexpr std::string_view kHostSettingsFolder = "\\Fennoria\\Quorvane\\";
constexpr std::string_view kMachineSettingsFile = "Qorv_Machine_Settings.ini";

// The text after the last "." of the path, or the whole path.
std::string_view ArchiveType(std::string_view archive_path) {
  std::size_t dot = archive_path.rfind('.');
  return dot == archive_path.npos ? archive_path : archive_path.substr(dot + 1);
}

const Unpacker* UnpackerFor(std::string_view archive_type) {
  for (const Unpacker& unpacker : kUnpackers) {
    if (EqualIgnoringCase(unpacker.archive_type, archive_type)) return &unpacker;
  }
  return nullptr;
}

// Archives travel renamed (a ".tbz2", a tar named ".zip"): the first bytes choose the
// unpacker. A file that begins as neither kind keeps the one its name gives, which refuses it.
const Unpacker* ChooseUnpacker(std::string_view archive_path) {
  const std::optional<std::string_view> type = archive_signature::TypeOf(archive_path);
  return UnpackerFor(type ? *type : ArchiveType(archive_path));
}

// A name that stays inside the folder it is appended to: no folder, drive or "..".
bool IsPlainFileName(std::string_view name) {
  return platform::winpath::IsValidName(name) && name.find_first_of("\\/") == name.npos &&
         name != "." && name != "..";
}

// A project's base name: a plain file name with something but blanks and dots in it, whose
// ".stg" file is a project file of its own, never ".stg", "..stg" or "   .stg".
bool IsProjectName(std::string_view name) {
  return name.find_first_not_of(" .") != name.npos && IsPlainFileName(std::string(name) + ".stg");
}

int RunHiddenAndWait(const std::string& command_line) {
  return platform::process::Process::Start(command_line, {}).Wait();
}

std::string Join(const std::vector<std::string>& names, std::string_view separator) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += separator;
    joined += name;
  }
  return joined;
}

}  // namespace

ProjectImport::ProjectImport(frmMain& window)
    : window_(window), staging_folder_(layout::StagingRoot()) {
  staging_folder_.pop_back();
}

void ProjectImport::Run() {
  if (!PluginIsSetUp()) {
    ui::MsgBox("Bitte erst das Plugin konfigurieren", ui::kInformation, "Fehler");
    return;
  }
  const std::optional<std::string> machine_settings_folder = FindMachineSettingsFolder();
  if (!machine_settings_folder) {
    ui::MsgBox("Qorv muss ein mal beendet worden sein, damit das Plugin funktioniert",
               ui::kCritical, "Fehler");
    return;
  }
  PreselectArchiveType();
  if (!ChooseArchive()) return;
  bool emptied = false;
  SkipOnError([&] { emptied = EmptyStagingFolder(); });
  const Unpacker* unpacker = ChooseUnpacker(archive_path_);
  if (unpacker && !UnpackerIsConfigured(*unpacker)) return;
  if (!emptied) {
    ReportStagingFolderLeft();
    return;
  }
  if (!unpacker || !Unpack(*unpacker)) {
    ReportUnpackFailure();
    return;
  }
  std::vector<std::string> links_not_taken;
  SkipOnError([&] { links_not_taken = CopyLinkedFiles(staging_folder_); });
  SkipOnError([this] { SweepStagedTree(staging_folder_); });
  SkipOnError([this] { UnwrapProjectFolder(staging_folder_); });
  const std::string music_folder = ChooseMusicFolder();
  bool project_named_safely = true;
  SkipOnError([&] { project_named_safely = WriteStageImagePath(); });
  const std::optional<PlacedMembers> members =
      PlaceMembers(*machine_settings_folder, music_folder, project_named_safely);
  if (!members) {
    ReportKeepFailure();
    return;
  }
  if (!RemoveStagingFolder()) {
    ReportStagingFolderLeft();
    return;
  }
  ReportLinksNotTaken(links_not_taken);
  ReportResult(*members);
}

bool ProjectImport::PluginIsSetUp() const { return modCarrovan::NamesAFile(SettingsFilePath()); }

std::optional<std::string> ProjectImport::FindMachineSettingsFolder() const {
  for (const std::string& folder :
       {modCarrovan::SpecialFolderPath(platform::environ::kCsidlCommonAppData),
        platform::environ::GetVariable("ALLUSERSPROFILE")}) {
    const std::string settings_folder = folder + std::string(kHostSettingsFolder);
    if (modCarrovan::NamesAFile(settings_folder + std::string(kMachineSettingsFile))) {
      return settings_folder;
    }
  }
  return std::nullopt;
}

void ProjectImport::PreselectArchiveType() {
  const std::string format = window_.IniFile.GetIni("Settings", "preferred_fileformat", "bzip2");
  if (EqualIgnoringCase(format, "bzip2")) window_.dlgOpen.filter_index = 1;
  if (EqualIgnoringCase(format, "zip")) window_.dlgOpen.filter_index = 2;
}

bool ProjectImport::ChooseArchive() {
  try {
    window_.dlgOpen.ShowOpen();
  } catch (const platform::Error&) {
    return false;
  }
  archive_path_ = window_.dlgOpen.file_name;
  return true;
}

// Members left by an earlier run that ended early must never be placed with this archive.
// No command line of the import's does this, so it is done in place, without a cmd.exe.
bool ProjectImport::EmptyStagingFolder() const {
  platform::fileapi::RemoveTree(staging_folder_);
  return platform::fileapi::MakeSureDirectoryPathExists(staging_folder_ + "\\") &&
         platform::fileapi::FindFiles(staging_folder_ + "\\*").empty();
}

std::string ProjectImport::ToolPath(const Unpacker& unpacker) const {
  return window_.IniFile.GetIni("Paths", unpacker.tool, "");
}

bool ProjectImport::UnpackerIsConfigured(const Unpacker& unpacker) const {
  if (!ToolPath(unpacker).empty()) return true;
  ui::MsgBox("Bitte Pfad für " + std::string(unpacker.tool) + " anpassen", ui::kInformation,
             "Exe nicht gefunden");
  return false;
}

bool ProjectImport::Unpack(const Unpacker& unpacker) const {
  if (!archive_signature::BeginsAs(archive_path_, unpacker.archive_type)) return false;
  int status = kNotStarted;
  SkipOnError([&] {
    const std::string command_line = unpacker.command_line(window_.ShortPath(ToolPath(unpacker)),
                                                           archive_path_, staging_folder_);
    RunAndCapture(command_line, true, false, true, &status);
  });
  return status == 0;
}

std::string ProjectImport::ChooseMusicFolder() const {
  if (EqualIgnoringCase(window_.IniFile.GetIni("Settings", "ask_where_save_music", "1"), "1")) {
    std::optional<std::string> chosen =
        ui::BrowseForFolder(&window_, "Wählen Sie einen Ordner aus:", 1, "");
    if (chosen && !chosen->empty()) return *chosen;
  }
  return modCarrovan::SpecialFolderPath(platform::environ::kCsidlPersonal);
}

// The staged project file is only ever written inside project\, and names the stage image
// only inside the stage image folder, whatever settings.ini holds. False when a stage image
// is named for a project whose name is unsafe: which project file it belongs to is unknown.
bool ProjectImport::WriteStageImagePath() const {
  clsIni settings;
  settings.set_filename(staging_folder_ + "\\" + std::string(layout::kSettingsFile));
  // Composed, as the sweep left the names of the files they name.
  const std::string project_name =
      Composed(settings.GetIni(layout::kSettingsSection, layout::kProjectNameKey, ""));
  const std::string image_name =
      Composed(settings.GetIni(layout::kSettingsSection, layout::kStageImageNameKey, ""));
  if (image_name.empty()) return true;
  if (!IsProjectName(project_name)) return false;
  if (!IsPlainFileName(image_name)) return true;
  clsIni project;
  project.set_filename(staging_folder_ + "\\" + std::string(layout::kProjectFolder) + "\\" +
                       project_name + ".stg");
  project.SaveIni("General", "Background", StageImageFolder(AppPath()) + image_name);
  return true;
}

std::optional<PlacedMembers> ProjectImport::PlaceMembers(const std::string& machine_settings_folder,
                                                         const std::string& music_folder,
                                                         bool place_project) const {
  const PlacementTargets targets{
      .plugin_folder = AppPath(),
      .project_folder = place_project ? ReadOpenProject(QorvHelper().Get()).folder : "",
      .music_folder = music_folder,
      .user_settings_folder = modCarrovan::SpecialFolderPath(platform::environ::kCsidlAppData) +
                              std::string(kHostSettingsFolder),
      .machine_settings_folder = machine_settings_folder,
  };
  const std::vector<MemberMove> moves = MemberMoves(targets);
  std::optional<ImportBackup> backup;
  try {
    backup = ImportBackup::Keep(AppPath(), PlanPlacement(staging_folder_, moves));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  PlacedMembers placed = MoveMembers(staging_folder_, moves);
  if (backup) SkipOnError([&] { backup->RecordPlacedFiles(); });
  return placed;
}

bool ProjectImport::RemoveStagingFolder() const {
  SkipOnError(
      [this] { RunHiddenAndWait(import_command_lines::RemoveStagingFolder(staging_folder_)); });
  return platform::fileapi::FindFiles(staging_folder_).empty();
}

// Nothing has been moved: the installation is as it was.
void ProjectImport::ReportKeepFailure() const {
  RemoveStagingFolder();
  ui::MsgBox("Die vorhandenen Dateien konnten nicht gesichert werden", ui::kCritical, "Carrovan");
}

void ProjectImport::ReportUnpackFailure() const {
  if (!RemoveStagingFolder()) {
    ReportStagingFolderLeft();
    return;
  }
  ui::MsgBox("Das Archiv konnte nicht entpackt werden", ui::kCritical, "Fehler");
}

// What stays in the staging folder would reach the next export or import of this
// installation: the user must know where it is.
void ProjectImport::ReportStagingFolderLeft() const {
  ui::MsgBox("Der Ordner " + staging_folder_ + " konnte nicht entfernt werden", ui::kCritical,
             "Fehler");
}

// A member that is missing must never be missing silently.
void ProjectImport::ReportLinksNotTaken(const std::vector<std::string>& links) const {
  if (links.empty()) return;
  ui::MsgBox("Folgende Einträge des Archivs sind Verweise und wurden nicht übernommen: " +
                 Join(links, ", "),
             ui::kExclamation, "Carrovan");
}

// An archive of which nothing arrived is no completed import: it holds no project
// members, or the unpacker kept them all away from their folders.
void ProjectImport::ReportResult(const PlacedMembers& members) const {
  if (!members.not_placed.empty()) {
    ui::MsgBox("Folgende Teile wurden nicht übernommen: " + Join(members.not_placed, ", "),
               ui::kCritical, "Fehler");
  } else if (members.placed.empty()) {
    ui::MsgBox("Das Archiv enthält nichts, was übernommen werden kann", ui::kCritical, "Fehler");
  } else {
    ui::MsgBox("Importieren abgeschlossen, bitte Quorvane neustarten", ui::kInformation, "Fertig");
  }
}

}  // namespace qorv::carrovan
