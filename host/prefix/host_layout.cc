/*
 * Builds the Windows paths of the host installation inside the prefix and lists the plug-ins
 * installed there. Every path is formed with Join. The two settings files share one settings
 * folder, placed under the user's and the machine's application-data special folders.
 */
#include "host/prefix/host_layout.h"

#include <filesystem>

#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/text/textcase.h"

namespace qorv::host {
namespace {

constexpr std::string_view kSettingsFolder = "Fennoria\\Quorvane";

}  // namespace

std::string PluginFile(std::string_view name) {
  return Join(kPluginFolder, std::string(name) + ".dll");
}

std::set<std::string> InstalledPlugins() {
  constexpr std::string_view kLibrary = ".dll";
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::winpath::ToHost(kPluginFolder), error)) {
    const std::string file = entry.path().filename().string();
    // The name must be longer than the suffix, so a file named just ".dll" is skipped. Case is
    // ignored, so Foo.DLL yields Foo.
    if (file.size() > kLibrary.size() &&
        platform::textcase::EqualIgnoringCase(file.substr(file.size() - kLibrary.size()),
                                              kLibrary)) {
      names.insert(file.substr(0, file.size() - kLibrary.size()));
    }
  }
  return names;
}

std::string UserSettingsFile() {
  const std::string folder = platform::environ::SpecialFolder(platform::environ::kCsidlAppData);
  return Join(Join(folder, kSettingsFolder), "Qorv_User_Settings.ini");
}

std::string MachineSettingsFile() {
  const std::string folder =
      platform::environ::SpecialFolder(platform::environ::kCsidlCommonAppData);
  return Join(Join(folder, kSettingsFolder), "Qorv_Machine_Settings.ini");
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder gets no separator, so Join("", "a") is "a". A folder that already ends in a
  // backslash gets no second one: "C:\x\" joined with "y" gives "C:\x\y".
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path.append(name);
}

}  // namespace qorv::host
