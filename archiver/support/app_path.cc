/*
 * Finds the plug-in folder once and caches it. A value from SetAppPath wins; otherwise dladdr
 * locates the loaded library.
 */
#include "archiver/support/app_path.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "platform/files/winpath.h"

namespace qorv::carrovan {
namespace {

std::optional<std::string>& StoredAppPath() {
  // Empty until first asked for or set; later calls reuse it.
  static std::optional<std::string> app_path;
  return app_path;
}

std::string LibraryFolder() {
  Dl_info info{};
  // dladdr on a function of this library names the library's file; when that fails, the current
  // directory is used.
  if (dladdr(reinterpret_cast<void*>(&AppPath), &info) == 0 || info.dli_fname == nullptr) {
    return platform::winpath::CurrentDirectory();
  }
  std::filesystem::path library = std::filesystem::absolute(info.dli_fname);
  // The library file's absolute host path is reduced to its folder and converted to Windows form.
  return platform::winpath::ToWindows(library.parent_path());
}

}  // namespace

std::string AppPath() {
  std::optional<std::string>& app_path = StoredAppPath();
  if (!app_path) app_path = LibraryFolder();
  return *app_path;
}

void SetAppPath(std::string_view windows_folder) { StoredAppPath() = std::string(windows_folder); }

}  // namespace qorv::carrovan
