#include "host/restore/restore_import_command.h"

#include <optional>

#include "host/restore/import_restore.h"

namespace qorv::host {
namespace {

constexpr int kNotAllPutBack = 3;

constexpr std::string_view kHelp =
    "usage: qorv-host restore-import [--prefix DIR] [BACKUP]\n"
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

}  // namespace

int RunRestoreImport(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    out << kHelp;
    return 0;
  }
  const std::optional<std::string> backup =
      words.empty() ? std::nullopt : std::optional<std::string>(words[0]);
  return RestoreImport(backup, out, err).complete() ? 0 : kNotAllPutBack;
}

}  // namespace qorv::host
