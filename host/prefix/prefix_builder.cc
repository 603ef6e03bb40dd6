/*
 * Lays out a prefix in a fixed order: the drive links and folders, then copies of the built
 * programs, links to the machine's tools, the child locale, the INI settings and last the
 * build-kind note. Build runs the steps in that order and hands the plug-in names from
 * InstallPlugins to WriteSettings. Each step either adds only what is missing (AddLink,
 * MakeFolder, AddIniValue) or replaces files through CopyProgram's rename, so the builder can run
 * again over an existing prefix. A real file the user put where a link was survives RenewLink.
 */
#include "host/prefix/prefix_builder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/locale_compiler.h"
#include "host/prefix/prefix_check.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/zip/utf8_name_flags.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

struct ToolLink {
  std::string_view exe_name;
  std::string_view native_name;
};

constexpr ToolLink kToolLinks[] = {
    {"unzip.exe", "unzip"}, {"bsdtar.exe", "bsdtar"}, {"cat.exe", "cat"},
    {"tr.exe", "tr"},       {"sed.exe", "sed"},
};

// Searches the PATH folders in order and takes the first executable regular file. When PATH is
// unset, /usr/bin and then /bin are searched. Empty entries are skipped instead of standing for
// the current folder.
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

// symlink_status counts a dangling link as present, so AddLink does not call create_symlink over
// it, which would throw.
bool Missing(const fs::path& path) { return !fs::exists(fs::symlink_status(path)); }

void AddLink(const fs::path& target, const fs::path& link) {
  if (Missing(link)) fs::create_symlink(target, link);
}

// A link of ours is renewed; anything the user put in its place stays.
void RenewLink(const fs::path& target, const fs::path& link) {
  // Only a link is removed; when a regular file or folder stands there, AddLink then does nothing.
  if (fs::is_symlink(link)) fs::remove(link);
  AddLink(target, link);
}

// The new file takes the old one's name in one step: a host that has the old one loaded
// keeps its copy intact.
void CopyProgram(const fs::path& from, const fs::path& to) {
  // The temporary file sits in the target's folder, so the rename stays on one file system and
  // swaps the file in a single step.
  const fs::path fresh = to.string() + ".new";
  fs::copy_file(from, fresh, fs::copy_options::overwrite_existing);
  fs::rename(fresh, to);
}

std::string FolderOf(const std::string& windows_file) {
  // With no backslash, find_last_of gives npos and the whole string comes back.
  return windows_file.substr(0, windows_file.find_last_of('\\'));
}

// Ours unless the file there lacks our name: then the user put a program of their own in
// its place, which stays. The link of an older prefix is replaced; a build without it links
// the machine's zip.
bool MayRenewZip(const fs::path& zip) {
  if (Missing(zip) || fs::is_symlink(zip)) return true;
  std::ifstream file(zip, std::ios::binary);
  // The whole file is read to search for the name. An unreadable file yields no bytes and so
  // counts as the user's own.
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  return bytes.find(platform::zip::kStandInName) != std::string::npos;
}

}  // namespace

std::vector<std::string> PrefixBuilder::Build() const {
  MakeDrives();
  MakeFolders();
  const std::vector<std::string> plugins = InstallPlugins();
  InstallCmd();
  InstallZip();
  InstallLibraries();
  LinkTools();
  // The result is not checked: without the locale, children run in the C locale and the build goes
  // on.
  CompileChildLocale();
  WriteSettings(plugins);
  // Written after the programs are copied, so the note describes the programs now in the prefix.
  RecordBuildKind();
  return plugins;
}

void PrefixBuilder::MakeDrives() const {
  const fs::path prefix = platform::winpath::Prefix();
  fs::create_directories(prefix / "drive_c");
  fs::create_directories(prefix / "dosdevices");
  // The relative target keeps c: pointing at drive_c wherever the prefix lies; z: maps the host's
  // root.
  AddLink("../drive_c", prefix / "dosdevices" / "c:");
  AddLink("/", prefix / "dosdevices" / "z:");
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
  // Made here so that both folders exist before WriteSettings writes into the files.
  MakeFolder(FolderOf(UserSettingsFile()));
  MakeFolder(FolderOf(MachineSettingsFile()));
}

std::vector<std::string> PrefixBuilder::InstallPlugins() const {
  std::vector<std::string> installed;
  for (const fs::path& plugin : programs_.plugins) {
    // Missing paths are skipped silently, so the returned list names only copied plug-ins, as file
    // names ending in .dll.
    if (!fs::is_regular_file(plugin)) continue;
    const std::string name = plugin.filename().string();
    CopyProgram(plugin, platform::winpath::ToHost(Join(kPluginFolder, name)));
    installed.push_back(name);
  }
  return installed;
}

void PrefixBuilder::InstallCmd() const {
  if (fs::is_regular_file(programs_.cmd)) {
    CopyProgram(programs_.cmd, platform::winpath::ToHost(Join(kSystemFolder, "cmd.exe")));
  }
}

void PrefixBuilder::InstallZip() const {
  const fs::path zip = platform::winpath::ToHost(Join(kToolFolder, "zip.exe"));
  // Checked before either source is chosen, so a user's own zip.exe is kept whether a built one or
  // a machine one is available.
  if (!MayRenewZip(zip)) return;
  if (fs::is_regular_file(programs_.zip)) {
    CopyProgram(programs_.zip, zip);
  } else if (const auto native = FindNativeProgram("zip")) {
    // With neither a built zip.exe nor a zip on PATH, whatever is at that place stays untouched.
    RenewLink(*native, zip);
  }
}

void PrefixBuilder::InstallLibraries() const {
  for (const fs::path& library : programs_.libraries) {
    if (!fs::is_regular_file(library)) continue;
    // Each library is copied into all three folders, so it sits beside every program that loads
    // it.
    for (std::string_view folder : {kPluginFolder, kSystemFolder, kToolFolder}) {
      CopyProgram(library, platform::winpath::ToHost(folder) / library.filename());
    }
  }
}

void PrefixBuilder::LinkTools() const {
  for (const ToolLink& tool : kToolLinks) {
    if (const auto native = FindNativeProgram(tool.native_name)) {
      // A tool not found on PATH gets no entry in the tool folder.
      RenewLink(*native, platform::winpath::ToHost(Join(kToolFolder, tool.exe_name)));
    }
  }
}

void PrefixBuilder::WriteSettings(const std::vector<std::string>& plugins) const {
  for (const std::string& plugin : plugins) {
    // The section uses the file name with its suffix, e.g. Plugins\Stage.dll, and a plug-in the
    // user switched off keeps its value.
    AddIniValue(UserSettingsFile(), "Plugins\\" + plugin, "Active", "1");
  }
  AddIniValue(MachineSettingsFile(), "General", "InstallPath", kHostFolder);
  AddIniValue(UserSettingsFile(), "General", "Language", "Deutsch");
}

}  // namespace qorv::host
