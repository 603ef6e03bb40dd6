/*
 * Builds the fixed table of moves from staging members to installation folders and runs it.
 * MemberMoves fills the table. MoveMembers checks which members are staged, makes their
 * destinations, starts one cmd.exe move per entry and collects the exit statuses. Source gives the
 * pattern that both the presence check and the move command use.
 */
#include "archiver/import/member_moves.h"

#include <algorithm>
#include <optional>

#include "archiver/import/import_command_lines.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/skip_on_error.h"
#include "platform/files/fileapi.h"
#include "platform/processes/process.h"

namespace qorv::carrovan {
namespace {

namespace fileapi = platform::fileapi;
namespace layout = archive_layout;

std::string Etc(std::string_view name) {
  return std::string(layout::kEtcFolder) + "\\" + std::string(name);
}

bool IsPresent(const std::string& staging_folder, const MemberMove& move) {
  // A group counts as present only when its folder holds at least one file. Subfolders alone, or a
  // missing member, make it absent.
  std::vector<fileapi::FoundFile> found = fileapi::FindFiles(staging_folder + move.Source());
  return std::ranges::any_of(found, [](const fileapi::FoundFile& f) { return !f.directory; });
}

namespace process = platform::process;

// The move command started, or none when it could not be.
std::optional<process::Process> StartMove(const std::string& staging_folder,
                                          const MemberMove& move) {
  std::optional<process::Process> started;
  // If Start fails inside SkipOnError, started stays empty, and MoveMembers reads that as not
  // placed.
  SkipOnError([&] {
    started.emplace(process::Process::Start(
        import_command_lines::Move(staging_folder, move.Source(), move.destination), {}));
  });
  return started;
}

}  // namespace

// "ddfs" gives "\ddfs\*.*"; "etc\Quorvane.cfg" gives "\etc\Quorvane.cfg".
std::string MemberMove::Source() const { return "\\" + member + (group ? "\\*.*" : ""); }

std::string StageImageFolder(const std::string& plugin_folder) {
  return plugin_folder + "\\..\\Resources\\Stage Images\\";
}

std::vector<MemberMove> MemberMoves(const PlacementTargets& targets) {
  // The parent of the plug-in folder, written with "\..\" rather than resolved.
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

// The moves have no source or destination file in common, so they run at the same time:
// starting the command interpreter fifteen times one after another was most of what the
// import cost beside unpacking. Every destination is made before any move starts.
PlacedMembers MoveMembers(const std::string& staging_folder, const std::vector<MemberMove>& moves) {
  std::vector<bool> present;
  for (const MemberMove& move : moves) {
    present.push_back(IsPresent(staging_folder, move));
    if (present.back() && !move.destination.empty()) {
      SkipOnError([&] { fileapi::MakeSureDirectoryPathExists(move.destination); });
    }
  }
  std::vector<std::optional<process::Process>> started;
  for (const MemberMove& move : moves) {
    // Every move with a destination is started, whether its member is staged or not. An absent
    // member's move is waited for but never reported.
    started.push_back(move.destination.empty() ? std::nullopt : StartMove(staging_folder, move));
  }
  PlacedMembers result;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    // A present member whose move never started lands in not_placed. An example is the project
    // folder when no project is open.
    const bool placed = started[i] && started[i]->Wait() == 0;
    if (present[i]) (placed ? result.placed : result.not_placed).push_back(moves[i].member);
  }
  return result;
}

}  // namespace qorv::carrovan
