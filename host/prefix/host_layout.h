#pragma once

#include <set>
#include <string>
#include <string_view>

// Where the host installation lies inside a prefix, in Windows form.
namespace qorv::host {

inline constexpr std::string_view kHostFolder = "C:\\Program Files\\Quorvane";
inline constexpr std::string_view kPluginFolder = "C:\\Program Files\\Quorvane\\Plugins";
inline constexpr std::string_view kDeviceFolder = "C:\\Program Files\\Quorvane\\Devices";
inline constexpr std::string_view kToolFolder = "C:\\Program Files\\GnuWin32\\bin";
inline constexpr std::string_view kSystemFolder = "C:\\windows\\system32";

// The library file of a plug-in by its name: Plugins\<name>.dll.
std::string PluginFile(std::string_view name);

// The names of the plug-in libraries installed in Plugins\ of the prefix in use (QORV_PREFIX),
// without ".dll", in order; none when there is no such folder.
std::set<std::string> InstalledPlugins();

// The host's settings files under special folders 26 and 35.
std::string UserSettingsFile();
std::string MachineSettingsFile();

// A Windows path joined with one more component.
std::string Join(std::string_view folder, std::string_view name);

}  // namespace qorv::host
