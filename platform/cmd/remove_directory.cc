/*
 * Checks rmdir's arguments in a fixed order before touching anything: switches and operand count,
 * a blank name, a drive root, then that the path is a folder. Only after all of these pass is the
 * folder removed, alone or, with /S, as a tree. /Q is accepted but changes nothing, since no
 * prompt is ever shown.
 */
#include "platform/cmd/remove_directory.h"

#include <algorithm>
#include <filesystem>

#include "platform/cmd/command_text.h"
#include "platform/files/tree_removal.h"
#include "platform/files/winpath.h"

namespace qorv::platform::cmd {
namespace fs = std::filesystem;

namespace {

bool SwitchesUnderstood(const std::vector<std::string>& switches) {
  for (const std::string& name : switches) {
    if (name != "/S" && name != "/Q") return false;
  }
  return true;
}

bool HasSwitch(const std::vector<std::string>& switches, std::string_view name) {
  return std::find(switches.begin(), switches.end(), name) != switches.end();
}

bool IsBlank(std::string_view name) { return name.find_first_not_of(' ') == name.npos; }

// "dir/" would make the file system follow a link named dir; the link itself is meant.
fs::path WithoutTrailingSeparator(fs::path path) {
  // E.g. a/b/ becomes a/b, so the name b itself is removed rather than what a link named b points
  // to.
  if (!path.has_filename() && path.has_relative_path()) return path.parent_path();
  return path;
}

bool IsDriveRoot(const std::string& windows_path) {
  // Decided by length alone: any normalized path of three characters or fewer counts as a root.
  return winpath::Normalize(windows_path).size() <= 3;
}

bool Remove(const fs::path& folder, bool with_contents) {
  if (with_contents) return tree_removal::RemoveTree(folder);
  std::error_code error;
  // Without /S, fs::remove fails on a non-empty folder, and that is reported as a failure to
  // remove everything.
  fs::remove(folder, error);
  return !error;
}

}  // namespace

int RemoveDirectory(const std::vector<std::string>& words, std::ostream& error) {
  Operands operands = SortSwitches(words);
  if (!SwitchesUnderstood(operands.switches) || operands.operands.size() != 1) {
    error << "rmdir: expected [/S] [/Q] and one folder\n";
    return 1;
  }
  const std::string& windows_folder = operands.operands.front();
  if (IsBlank(windows_folder)) {
    error << "rmdir: no folder named\n";
    return 1;
  }
  if (IsDriveRoot(windows_folder)) {
    error << "rmdir: refusing to remove the root of a drive: " << windows_folder << "\n";
    return 1;
  }
  fs::path folder = WithoutTrailingSeparator(winpath::ToHost(windows_folder));
  std::error_code ignored;
  // Errors are ignored here, so an unreadable path is reported as missing or as not a folder.
  if (!fs::is_directory(folder, ignored)) {
    error << "rmdir: " << (fs::exists(folder, ignored) ? "not a folder: " : "no such folder: ")
          << windows_folder << "\n";
    return 1;
  }
  if (!Remove(folder, HasSwitch(operands.switches, "/S"))) {
    error << "rmdir: could not remove everything in " << windows_folder << "\n";
    return 1;
  }
  return 0;
}

}  // namespace qorv::platform::cmd
