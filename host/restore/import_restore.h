#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Taking an import of the archiver back from the backup it left in the plug-in folder's
// Sicherung\ folder: what it replaced returns, what it added goes while nobody has changed
// it, the folders it made go while empty.
namespace qorv::host {

// What taking an import back did.
struct RestoreOutcome {
  int restored = 0;               // replaced files put back
  int removed = 0;                // new files removed
  std::vector<std::string> left;  // Windows paths of the files not put back or left
  bool complete() const { return left.empty(); }
};

// Takes back the newest backup, or the one of that name, in the prefix that QORV_PREFIX
// names. Prints one line per file to `out` and names to `err` what could not be put back
// or was left; the backup folder goes once nothing of it is needed. Throws
// std::runtime_error, having changed nothing, for a backup that is missing or whose list
// is damaged.
RestoreOutcome RestoreImport(const std::optional<std::string>& backup_name, std::ostream& out,
                             std::ostream& err);

}  // namespace qorv::host
