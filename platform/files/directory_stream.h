#pragma once

#include <dirent.h>

#include <filesystem>
#include <memory>

namespace qorv::platform {

struct DirectoryCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// The folder's entries through readdir; empty when the folder cannot be opened.
inline DirectoryStream OpenDirectory(const std::filesystem::path& folder) {
  return DirectoryStream(opendir(folder.c_str()));
}

}  // namespace qorv::platform
