#include "host/prefix/prefix_builder.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/locale_compiler.h"
#include "platform/environ.h"
#include "platform/profile.h"
#include "platform/winpath.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

struct ToolLink {
  std::string_view exe_name;
  std::string_view native_name;
};

constexpr ToolLink kToolLinks[] = {
    {"zip.exe", "zip"}, {"unzip.exe", "unzip"}, {"bsdtar.exe", "bsdtar"},
    {"cat.exe", "cat"}, {"tr.exe", "tr"},       {"sed.exe", "sed"},
};

std::optional<fs::path> FindNativeProgram(std::string_view name) {
  const char* path_variable = std::getenv("PATH");
  std::istringstream folders(path_variable ? path_variable : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    if (fs::is_regular_file(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

void ReplaceWithLink(const fs::path& target, const fs::path& link) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

void CopyProgram(const fs::path& from, std::string_view windows_to) {
  fs::copy_file(from, platform::winpath::ToHost(windows_to), fs::copy_options::overwrite_existing);
}

void MarkActive(const std::string& settings_file, const std::string& plugin) {
  if (!platform::profile::WriteString("Plugins\\" + plugin, "Active", "1", settings_file)) {
    throw std::runtime_error("cannot write " + settings_file);
  }
}

std::string FolderOf(const std::string& windows_file) {
  return windows_file.substr(0, windows_file.find_last_of('\\'));
}

}  // namespace

std::vector<std::string> PrefixBuilder::Build() const {
  MakeDrives();
  MakeFolders();
  const std::vector<std::string> plugins = InstallPlugins();
  InstallCmd();
  LinkTools();
  CompileChildLocale();
  WriteSettings(plugins);
  return plugins;
}

void PrefixBuilder::MakeDrives() const {
  const fs::path prefix = platform::winpath::Prefix();
  fs::create_directories(prefix / "drive_c");
  fs::create_directories(prefix / "dosdevices");
  ReplaceWithLink("../drive_c", prefix / "dosdevices" / "c:");
  ReplaceWithLink("/", prefix / "dosdevices" / "z:");
}

void PrefixBuilder::MakeFolders() const {
  namespace env = platform::environ;
  for (std::string_view folder : {kPluginFolder, kDeviceFolder, kToolFolder, kSystemFolder}) {
    MakeFolder(folder);
  }
  for (std::string_view sub : {"Icons", "Images"}) MakeFolder(Join(kDeviceFolder, sub));
  MakeFolder(Join(kHostFolder, "Resources\\Stage Images"));
  MakeFolder(env::GetVariable("TEMP"));
  MakeFolder(env::GetVariable("ALLUSERSPROFILE"));
  for (int csidl : {env::kCsidlPersonal, env::kCsidlAppData, env::kCsidlCommonAppData}) {
    MakeFolder(env::SpecialFolder(csidl));
  }
  MakeFolder(FolderOf(UserSettingsFile()));
  MakeFolder(FolderOf(MachineSettingsFile()));
}

std::vector<std::string> PrefixBuilder::InstallPlugins() const {
  std::vector<std::string> installed;
  for (const fs::path& plugin : programs_.plugins) {
    if (!fs::is_regular_file(plugin)) continue;
    const std::string name = plugin.filename().string();
    CopyProgram(plugin, Join(kPluginFolder, name));
    installed.push_back(name);
  }
  return installed;
}

void PrefixBuilder::InstallCmd() const {
  if (fs::is_regular_file(programs_.cmd))
    CopyProgram(programs_.cmd, Join(kSystemFolder, "cmd.exe"));
}

void PrefixBuilder::LinkTools() const {
  for (const ToolLink& tool : kToolLinks) {
    if (const auto native = FindNativeProgram(tool.native_name)) {
      ReplaceWithLink(*native, platform::winpath::ToHost(Join(kToolFolder, tool.exe_name)));
    }
  }
}

void PrefixBuilder::WriteSettings(const std::vector<std::string>& plugins) const {
  const std::string user = UserSettingsFile();
  const std::string machine = MachineSettingsFile();
  for (const std::string& plugin : plugins) MarkActive(user, plugin);
  if (!platform::profile::WriteString("General", "InstallPath", kHostFolder, machine) ||
      !platform::profile::WriteString("General", "Language", "Deutsch", user)) {
    throw std::runtime_error("cannot write the host's settings files");
  }
}

}  // namespace qorv::host
