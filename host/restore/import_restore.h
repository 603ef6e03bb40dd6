#pragma once

#include <optional>
#include <ostream>
#include <string>

// Taking an import of the archiver back from the backup it left in the plug-in folder's
// Sicherung\ folder: what it replaced returns, what it added goes while nobody has changed
// it, the folders it made go while empty.
namespace qorv::host {

// Takes back the newest backup, or the one of that name, in the prefix that QORV_PREFIX
// names. Prints one line per file to `out` and names to `err` what could not be put back
// or was left; the backup folder goes once nothing of it is needed. False when anything
// could not be put back or was left. Throws std::runtime_error, having changed nothing, for
// a backup that is missing or whose list is damaged.
bool RestoreImport(const std::optional<std::string>& backup_name, std::ostream& out,
                   std::ostream& err);

}  // namespace qorv::host
