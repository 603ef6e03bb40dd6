#include "archiver/export/export_command.h"

#include <optional>
#include <string>
#include <vector>

#include "archiver/export/export_checks.h"
#include "archiver/export/music_export.h"
#include "archiver/export/open_project.h"
#include "archiver/export/packing.h"
#include "archiver/export/project_gathering.h"
#include "archiver/export/staging_tree.h"
#include "archiver/support/app_path.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/skip_on_error.h"
#include "platform/error.h"
#include "platform/processes/command_watch.h"
#include "platform/ui/msgbox.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;
namespace layout = archive_layout;

// The folders made once everything is gathered, in this order.
constexpr std::string_view kLaterFolders[] = {
    layout::kProjectFolder,    layout::kMusicFolder,  layout::kStageImageFolder,
    layout::kDefinitionFolder, layout::kImageFolder,  layout::kIconFolder,
    layout::kCustomFolder,     layout::kPluginFolder, layout::kOutputPluginFolder};

constexpr std::string_view kHostFiles[] = {"Quorvane.cfg", "MIDIRemote.dat", "DMXInRemote.dat",
                                           "ColorLists.dat", "GoboLists.dat"};

// Everything the gathering steps found.
struct ExportSources {
  std::string plugin_folder;
  std::string host_folder;
  std::vector<std::string> definition_names;
  std::vector<std::string> icon_names;
  gathering::StageContent stage;
  std::vector<std::string> plugins;
  std::string machine_settings_file;
  std::vector<std::string> output_plugins;
  std::vector<MusicReference> music_references;
  std::vector<std::string> music_files;
  std::vector<std::string> project_files;
  // Once copied: which music file each name of music\ holds.
  music_export::ArchivedMusic archived_music;
};

void CopyEach(const std::vector<std::string>& names, const std::string& from_folder,
              std::string_view member, std::string_view extension = "") {
  for (const std::string& name : names) {
    const std::string file = name + std::string(extension);
    staging_tree::CopyInto(from_folder + file, member, file);
  }
}

void CopyIntoStagingTree(ExportSources& sources, const OpenProject& project) {
  const std::string& host = sources.host_folder;
  CopyEach(sources.plugins, host + "Plugins\\", layout::kPluginFolder);
  CopyEach(sources.output_plugins, host, layout::kOutputPluginFolder);
  CopyEach(sources.definition_names, host + "Devices\\", layout::kDefinitionFolder, ".xml");
  CopyEach(sources.stage.alternative_images, host + "Devices\\Images\\", layout::kImageFolder);
  CopyEach(sources.icon_names, host + "Devices\\Icons\\", layout::kIconFolder);
  CopyEach(sources.project_files, project.folder, layout::kProjectFolder);
  SkipOnError([&] { sources.archived_music = music_export::CopyMusicFiles(sources.music_files); });
  const std::string& background = sources.stage.background;
  staging_tree::WriteSettings(staging_tree::FileNameOf(background), project.base_name);
  if (!background.empty()) {
    staging_tree::CopyInto(background, layout::kStageImageFolder,
                           staging_tree::FileNameOf(background));
  }
  staging_tree::CopyInto(sources.plugin_folder + "\\Carrovan.ini", layout::kEtcFolder,
                         "Carrovan.ini");
  staging_tree::CopyInto(sources.plugin_folder + "\\Carrovan.dll", layout::kPluginFolder,
                         "Carrovan.dll");
  for (std::string_view name : kHostFiles) {
    staging_tree::CopyInto(host + std::string(name), layout::kEtcFolder, name);
  }
  staging_tree::CopyInto(gathering::UserSettingsFile(), layout::kEtcFolder,
                         "Qorv_User_Settings.ini");
  staging_tree::CopyInto(sources.machine_settings_file, layout::kEtcFolder,
                         "Qorv_Machine_Settings.ini");
}

void ReportOutcome(bool packed, const ExportSources& sources) {
  if (packed) {
    music_export::ReportMusicNotArchived(music_export::MusicNotArchived(
        sources.music_references, sources.music_files, sources.archived_music));
    ui::MsgBox("Exportieren abgeschlossen", ui::kOkOnly | ui::kInformation, "fertig");
  } else if (platform::process::TakeCancellation()) {
    // The user gave up waiting on a tool: their own choice, not a failure.
    ui::MsgBox("Der Export wurde abgebrochen.", ui::kOkOnly | ui::kInformation, "Carrovan");
  } else {
    ui::MsgBox("Das Archiv konnte nicht erstellt werden", ui::kOkOnly | ui::kCritical, "Fehler");
  }
}

// Part of what the export gathers: everything but the project files and the music, which
// it finds once the staging tree is begun. nullopt, after telling the user, when the host's
// machine settings file is missing.
std::optional<ExportSources> GatherSources(com::IQorvPluginHelper* helper,
                                           const OpenProject& project) {
  ExportSources sources;
  sources.plugin_folder = AppPath();
  sources.host_folder = sources.plugin_folder + "\\..\\";
  SkipOnError([&] { sources.definition_names = gathering::GatherDefinitionNames(helper); });
  SkipOnError([&] {
    sources.icon_names = gathering::GatherIconNames(sources.host_folder, sources.definition_names);
  });
  SkipOnError([&] { sources.stage = gathering::ReadStageFile(project); });
  SkipOnError([&] {
    sources.plugins =
        gathering::FindActivePlugins(sources.plugin_folder, gathering::UserSettingsFile());
  });
  const std::optional<std::string> machine_settings = gathering::FindMachineSettingsFile();
  if (!machine_settings) {
    ui::MsgBox("Qorv muss ein mal beendet worden sein, damit das Plugin funktioniert",
               ui::kOkOnly | ui::kCritical, "Fehler");
    return std::nullopt;
  }
  sources.machine_settings_file = *machine_settings;
  SkipOnError([&] {
    sources.output_plugins =
        gathering::FindActiveOutputPlugins(sources.host_folder, sources.machine_settings_file);
  });
  return sources;
}

// Writes the track list's references into etc\tracks.conf and builds the music list, each a
// step of its own: a tracks.conf that cannot be written keeps no music out of the archive.
void FindMusic(const music_export::TrackListTools& tools, const OpenProject& project,
               ExportSources& sources) {
  SkipOnError(
      [&] { sources.music_references = music_export::ReadTrackReferences(tools, project); });
  music_export::ReportUnparsedReferences(sources.music_references);
  SkipOnError([&] { music_export::AppendToTracksFile(sources.music_references); });
  SkipOnError(
      [&] { sources.music_files = music_export::MusicList(sources.music_references, project); });
}

// Begins the staging tree afresh, finds the music and the project files and copies
// everything in. False when what an earlier run left cannot be removed: it would reach the
// new archive.
bool FillStagingTree(const ExportPlan& plan, const OpenProject& project, ExportSources& sources) {
  if (!staging_tree::Empty()) return false;
  SkipOnError([] { staging_tree::MakeFolder(layout::kEtcFolder); });
  if (plan.music) FindMusic(*plan.music, project, sources);
  SkipOnError([&] { sources.project_files = gathering::ListProjectFiles(project); });
  for (std::string_view folder : kLaterFolders) {
    SkipOnError([folder] { staging_tree::MakeFolder(folder); });
  }
  SkipOnError([&] { CopyIntoStagingTree(sources, project); });
  return true;
}

}  // namespace

void ExportProject(const clsIni& settings, ui::CommonDialog& dlgSave,
                   com::IQorvPluginHelper* helper) {
  platform::process::TakeCancellation();  // a cancel of an earlier run is not this run's
  const OpenProject project = ReadOpenProject(helper);
  const std::optional<ExportPlan> plan = PlanExport(settings, dlgSave, project);
  if (!plan) return;
  std::optional<ExportSources> sources = GatherSources(helper, project);
  if (!sources) return;
  bool packed = false;
  try {
    packed = FillStagingTree(*plan, project, *sources) &&
             packing::Pack(plan->packer, plan->packer_short_path, plan->archive_path);
  } catch (const platform::Error& error) {
    // A full disk while staging: the archive would lack what did not fit.
    if (error.number() != platform::kDiskFull) throw;
  }
  packing::RemoveStagingTree();
  ReportOutcome(packed, *sources);
}

}  // namespace qorv::carrovan
