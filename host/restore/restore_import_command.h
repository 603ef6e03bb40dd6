#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::host {

// What restore-import --help adds to the command's usage: the backup's layout and what
// taking it back does.
inline constexpr std::string_view kRestoreImportDetails =
    "\n"
    "Takes an import of the archiver back. Before it moves anything, an import keeps every\n"
    "file it replaces in C:\\Program Files\\Quorvane\\Plugins\\Sicherung\\JJJJMMTT-hhmmss\\,\n"
    "under its full path with the drive letter as the first folder, and lists in Inhalt.txt\n"
    "each file it replaced (\"ersetzt\") or placed where none was (\"neu\"). The backups of\n"
    "the last five imports stay.\n"
    "\n"
    "restore-import takes the newest backup, or BACKUP (its folder name), puts each replaced\n"
    "file back, removes each new file that nobody has changed since (a changed one is left\n"
    "and named), removes the folders the import made once they are empty, and then the\n"
    "backup. It prints one line per file; the exit status is 3 when anything could not be\n"
    "put back or was left, and the backup then keeps what it still holds.\n";

// restore-import [BACKUP], the prefix already chosen: takes the newest import (or the backup
// named) back and prints what it did. The exit status: 0 when everything was put back, 3 when
// anything could not be.
int RunRestoreImport(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace qorv::host
