#include "archiver/import/member_moves.h"

#include <algorithm>

#include "archiver/import/import_command_lines.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/skip_on_error.h"
#include "platform/fileapi.h"
#include "platform/process.h"

namespace qorv::carrovan {
namespace {

namespace fileapi = platform::fileapi;
namespace layout = archive_layout;

std::string Etc(std::string_view name) {
  return std::string(layout::kEtcFolder) + "\\" + std::string(name);
}

bool IsPresent(const std::string& staging_folder, const MemberMove& move) {
  std::vector<fileapi::FoundFile> found = fileapi::FindFiles(staging_folder + move.Source());
  return std::ranges::any_of(found, [](const fileapi::FoundFile& f) { return !f.directory; });
}

// True when the move command ended with success.
bool RunMove(const std::string& staging_folder, const MemberMove& move) {
  const std::string command_line =
      import_command_lines::Move(staging_folder, move.Source(), move.destination);
  return platform::process::Process::Start(command_line, {}).Wait() == 0;
}

}  // namespace

std::string MemberMove::Source() const { return "\\" + member + (group ? "\\*.*" : ""); }

std::string StageImageFolder(const std::string& plugin_folder) {
  return plugin_folder + "\\..\\Resources\\Stage Images\\";
}

std::vector<MemberMove> MemberMoves(const PlacementTargets& targets) {
  const std::string host_folder = targets.plugin_folder + "\\..\\";
  auto group = [](std::string_view folder, std::string destination) {
    return MemberMove{std::string(folder), true, std::move(destination)};
  };
  auto etc_file = [](std::string_view name, std::string destination) {
    return MemberMove{Etc(name), false, std::move(destination)};
  };
  return {
      group(layout::kDefinitionFolder, host_folder + "Devices\\"),
      group(layout::kIconFolder, host_folder + "Devices\\Icons\\"),
      group(layout::kImageFolder, host_folder + "Devices\\Images\\"),
      group(layout::kStageImageFolder, StageImageFolder(targets.plugin_folder)),
      group(layout::kPluginFolder, host_folder + "Plugins\\"),
      group(layout::kOutputPluginFolder, host_folder),
      group(layout::kProjectFolder, targets.project_folder),
      group(layout::kMusicFolder, targets.music_folder + "\\"),
      etc_file("Quorvane.cfg", host_folder),
      etc_file("MIDIRemote.dat", host_folder),
      etc_file("DMXInRemote.dat", host_folder),
      etc_file("ColorLists.dat", host_folder),
      etc_file("GoboLists.dat", host_folder),
      etc_file("Qorv_User_Settings.ini", targets.user_settings_folder),
      etc_file("Qorv_Machine_Settings.ini", targets.machine_settings_folder),
  };
}

PlacedMembers MoveMembers(const std::string& staging_folder, const std::vector<MemberMove>& moves) {
  PlacedMembers result;
  for (const MemberMove& move : moves) {
    const bool present = IsPresent(staging_folder, move);
    bool placed = false;
    if (!move.destination.empty()) {
      SkipOnError([&] {
        if (present) fileapi::MakeSureDirectoryPathExists(move.destination);
        placed = RunMove(staging_folder, move);
      });
    }
    if (present) (placed ? result.placed : result.not_placed).push_back(move.member);
  }
  return result;
}

}  // namespace qorv::carrovan
