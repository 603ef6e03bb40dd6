#include "host/prefix/host_layout.h"

#include "platform/processes/environ.h"

namespace qorv::host {
namespace {

constexpr std::string_view kSettingsFolder = "Fennoria\\Quorvane";

}  // namespace

std::string PluginFile(std::string_view name) {
  return Join(kPluginFolder, std::string(name) + ".dll");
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
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path.append(name);
}

}  // namespace qorv::host
