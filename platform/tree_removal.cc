#include "platform/tree_removal.h"

#include <vector>

namespace qorv::platform::tree_removal {
namespace fs = std::filesystem;

namespace {

// Listed before anything is removed, so removing cannot disturb the listing.
std::vector<fs::path> Entries(const fs::path& folder, bool& complete) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  if (error) complete = false;
  return entries;
}

bool RemoveContents(const fs::path& folder) {
  std::error_code ignored;
  // An archive may bring a folder the user cannot change; it is the user's, so it may be.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  bool complete = true;
  for (const fs::path& entry : Entries(folder, complete)) complete = RemoveTree(entry) && complete;
  return complete;
}

}  // namespace

bool RemoveTree(const fs::path& given) {
  // "dir/" would make the file system follow a link named dir; the link itself is meant.
  const fs::path path = given.has_filename() ? given : given.parent_path();
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return true;
  if (error) return false;
  bool complete = !fs::is_directory(status) || RemoveContents(path);
  fs::remove(path, error);
  return complete && !error;
}

}  // namespace qorv::platform::tree_removal
