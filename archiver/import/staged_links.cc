#include "archiver/import/staged_links.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/error.h"
#include "platform/files/file_copy.h"
#include "platform/files/winpath.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;

// The file the link names, relative to the tree's root, when that is a regular file reached
// through real folders only; the target is read as text, no link on the way is followed.
std::optional<fs::path> LinkedFile(const fs::path& root, const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  if (error || target.empty() || target.is_absolute()) return std::nullopt;
  const fs::path relative =
      (link.parent_path().lexically_relative(root) / target).lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  fs::path walked = root;
  for (const fs::path& part : relative) {
    if (part == ".") continue;
    const fs::file_status status = fs::symlink_status(walked, error);
    if (error || !fs::is_directory(status)) return std::nullopt;
    walked /= part;
  }
  const fs::file_status status = fs::symlink_status(walked, error);
  if (error || !fs::is_regular_file(status)) return std::nullopt;
  return walked;
}

// Each link with the file it names, judged on the tree as unpacked: whether a link in a chain
// is taken never depends on the order the links are met.
struct LinkJudgement {
  fs::path link;
  std::optional<fs::path> file;
};

std::vector<LinkJudgement> JudgeLinks(const fs::path& root) {
  std::vector<LinkJudgement> links;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_symlink(error)) links.push_back({entry->path(), LinkedFile(root, entry->path())});
  }
  return links;
}

// A copy that could not be filled is removed, so no cut-off file is placed in the link's stead.
bool ReplaceByCopy(const fs::path& link, const fs::path& file) {
  std::error_code error;
  if (!fs::remove(link, error)) return false;
  try {
    return platform::file_copy::Copy(file, link, true);
  } catch (const platform::Error&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> CopyLinkedFiles(const std::string& staging_folder) {
  const fs::path root = platform::winpath::ToHost(staging_folder);
  std::vector<std::string> not_taken;
  for (const LinkJudgement& judged : JudgeLinks(root)) {
    if (!judged.file || !ReplaceByCopy(judged.link, *judged.file)) {
      not_taken.push_back(judged.link.lexically_relative(root).generic_string());
    }
  }
  std::ranges::sort(not_taken);
  return not_taken;
}

}  // namespace qorv::carrovan
