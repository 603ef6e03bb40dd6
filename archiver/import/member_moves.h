#pragma once

#include <string>
#include <vector>

namespace qorv::carrovan {

// Where the members of one import go on this installation.
struct PlacementTargets {
  std::string plugin_folder;            // without trailing backslash
  std::string project_folder;           // ending in "\"; "" when no project is open
  std::string music_folder;             // without trailing backslash
  std::string user_settings_folder;     // ending in "\"
  std::string machine_settings_folder;  // ending in "\"
};

// One move of a member of the staging folder to its place.
struct MemberMove {
  std::string member;  // its name in the staging folder: "ddfs", "etc\Quorvane.cfg"
  bool group = false;  // a folder whose files all move
  std::string destination;

  // What the move command takes, appended to the staging folder: "\ddfs\*.*".
  std::string Source() const;
};

// Where stage images go: the plug-in folder followed by "\..\Resources\Stage Images\",
// the "\..\" kept.
std::string StageImageFolder(const std::string& plugin_folder);

// The fifteen moves, in the order they run. The archive's custom\, etc\Carrovan.ini,
// etc\tracks.conf and settings.ini are never placed.
std::vector<MemberMove> MemberMoves(const PlacementTargets& targets);

// The members present in the staging folder, in table order, by whether they reached
// their place.
struct PlacedMembers {
  std::vector<std::string> placed;
  std::vector<std::string> not_placed;
};

// Runs the moves through the command interpreter, all at the same time, and waits for every
// one; missing destination folders are created before the first starts. A member with an
// empty destination (no project open) is not moved.
PlacedMembers MoveMembers(const std::string& staging_folder, const std::vector<MemberMove>& moves);

}  // namespace qorv::carrovan
