/*
 * Lifts a single wrapping folder's entries up to the staging root when that folder holds the
 * settings file. OnlyFolder and HoldsSettingsFile only inspect the tree. UnwrapProjectFolder moves
 * entries only when both agree: it first renames the wrapper aside, then moves each of its entries
 * up.
 */
#include "archiver/import/wrapped_project.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "archiver/support/archive_layout.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;

// The folder's only entry, when it is a folder.
std::optional<fs::path> OnlyFolder(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // A folder that cannot be read, or an empty one, yields no wrapper.
  if (error || entries == fs::directory_iterator()) return std::nullopt;
  const fs::directory_entry only = *entries;
  // A second entry, or an error while advancing, means the top level is not a lone folder.
  if (entries.increment(error); error || entries != fs::directory_iterator()) return std::nullopt;
  // A link to a folder does not count as the wrapper, so no link is followed.
  if (only.is_symlink(error) || !only.is_directory(error)) return std::nullopt;
  return only.path();
}

bool HoldsSettingsFile(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    // The name is compared ignoring case, and only a regular file that is not a link counts.
    if (platform::textcase::EqualIgnoringCase(entry->path().filename().string(),
                                              archive_layout::kSettingsFile) &&
        entry->is_regular_file(error) && !entry->is_symlink(error)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void UnwrapProjectFolder(const std::string& staging_folder) {
  const fs::path root = platform::winpath::ToHost(staging_folder);
  const std::optional<fs::path> wrapper = OnlyFolder(root);
  if (!wrapper || !HoldsSettingsFile(*wrapper)) return;
  // Out of the way first: an entry inside may carry the wrapper's own name.
  const fs::path emptied = root / ".qorv-unwrapped";
  fs::rename(*wrapper, emptied);
  // Every entry moves up under its own name; the renamed wrapper cannot clash with any of them.
  for (const fs::directory_entry& entry : fs::directory_iterator(emptied)) {
    fs::rename(entry.path(), root / entry.path().filename());
  }
  // The temporary folder is empty by now and is removed.
  fs::remove(emptied);
}

}  // namespace qorv::carrovan
