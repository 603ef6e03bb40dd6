/*
 * Turns the restore-import arguments into a RestoreImport call and its outcome into the command's
 * exit status.
 */
#include "host/restore/restore_import_command.h"

#include <optional>

#include "host/restore/import_restore.h"

namespace qorv::host {
namespace {

constexpr int kNotAllPutBack = 3;

}  // namespace

int RunRestoreImport(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> backup =
      words.empty() ? std::nullopt : std::optional<std::string>(words[0]);
  // Only the first word names a backup, and any further words are ignored.
  return RestoreImport(backup, out, err).complete() ? 0 : kNotAllPutBack;
}

}  // namespace qorv::host
