/*
 * Finds which project and host files the export needs: device definition names from the helper,
 * icon names from the definition XML files, images from the stage file, active plug-ins from the
 * user and machine settings files, and the project's own files. The functions share no state;
 * GatherIconNames takes GatherDefinitionNames' result, and the plug-in searches take the file
 * paths that UserSettingsFile and FindMachineSettingsFile return.
 */
#include "archiver/export/project_gathering.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "archiver/support/cls_ini.h"
#include "archiver/support/mod_carrovan.h"
#include "contract/com_ptr.h"
#include "platform/error.h"
#include "platform/files/file_bytes.h"
#include "platform/files/fileapi.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/text/codepage.h"
#include "platform/text/textcase.h"
#include "platform/ui/event_loop.h"

namespace qorv::carrovan::gathering {
namespace {

namespace fileapi = platform::fileapi;
namespace textcase = platform::textcase;

constexpr std::string_view kSettingsFolder = "\\Fennoria\\Quorvane\\";
constexpr std::string_view kIconKey = "icon=";
constexpr std::string_view kOutputPluginEnding = ".out.dll";

// Folds only A to Z, so every other byte, non-ASCII ones included, compares as it is.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(char a, char b) { return AsciiLower(a) == AsciiLower(b); }

// A linear scan using the platform's case folding, unlike the ASCII folding used for the icon key.
bool Contains(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& known : names) {
    if (textcase::EqualIgnoringCase(known, name)) return true;
  }
  return false;
}

std::optional<std::string> DefinitionNameOf(com::IQorvDevices& devices, int32_t index) {
  com::ComPtr<com::IQorvDevice> device;
  std::string name;
  // A failed call or a null device gives nullopt, so the caller drops that device instead of
  // adding an empty name.
  if (com::Failed(devices.Item(index, device.ReleaseAndGetAddressOf())) || !device ||
      com::Failed(device->get_DefinitionName(&name))) {
    return std::nullopt;
  }
  return name;
}

// The file's lines, decoded from the ANSI code page; none when it cannot be read.
std::vector<std::string> ReadTextLines(const std::string& windows_file) {
  std::optional<std::string> bytes =
      platform::file_bytes::Read(platform::winpath::ToHost(windows_file));
  std::vector<std::string> lines;
  if (!bytes) return lines;
  const std::string text = platform::codepage::AnsiToUtf8(*bytes);
  std::size_t start = 0;
  // Splitting on \n and dropping one trailing \r reads both LF and CR LF files; a final newline
  // adds no empty line because the loop stops at the end of the text.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

int WholeNumber(const std::string& text) {
  int number = 0;
  // Only a full parse counts: "12" gives 12, while "12x", "" or an out-of-range value gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// The numbers from 1 to `count` of the "Device<n>" sections the stage file holds, ascending.
// Only these can name an image, so a huge count costs no more than the file's sections.
std::vector<int> DeviceSectionNumbers(const clsIni& stage, int count) {
  constexpr std::string_view kDevice = "Device";
  std::set<int> numbers;
  for (const std::string& name : stage.SectionNames()) {
    if (name.size() <= kDevice.size() ||
        !textcase::EqualIgnoringCase(name.substr(0, kDevice.size()), kDevice)) {
      continue;
    }
    const std::string digits = name.substr(kDevice.size());
    const int number = WholeNumber(digits);
    // The round trip through to_string rejects zero-padded names such as "Device01", whose number
    // would otherwise be looked up later under a different section name.
    if (number >= 1 && number <= count && std::to_string(number) == digits) numbers.insert(number);
  }
  return {numbers.begin(), numbers.end()};
}

bool IsActive(const clsIni& settings, const std::string& file_name) {
  // Only an exact "1" counts; a missing section or key reads as "0".
  return settings.GetIni("Plugins\\" + file_name, "Active", "0") == "1";
}

clsIni Bound(const std::string& file) {
  clsIni ini;
  ini.set_filename(file);
  return ini;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         textcase::EqualIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// A place the environment names may be one the file system rejects; it holds nothing.
bool ExistsQuietly(const std::string& path) {
  try {
    return modCarrovan::FileExists(path);
  } catch (const platform::Error&) {
    return false;
  }
}

// The ordinary files of a search pattern (no folders, no hidden files), in the order the
// platform returns them.
std::vector<std::string> FileNames(const std::string& pattern) {
  std::vector<std::string> names;
  for (const fileapi::FoundFile& found : fileapi::FindFiles(pattern)) {
    if (!found.directory && !found.hidden) names.push_back(found.name);
  }
  return names;
}

}  // namespace

std::vector<std::string> GatherDefinitionNames(com::IQorvPluginHelper* helper) {
  std::vector<std::string> names;
  com::ComPtr<com::IQorvDevices> devices;
  int32_t count = 0;
  // Any failed step returns an empty list rather than a partial one.
  if (helper == nullptr || com::Failed(helper->get_Devices(devices.ReleaseAndGetAddressOf())) ||
      !devices || com::Failed(devices->get_Count(&count))) {
    return names;
  }
  // The collection is indexed from 1 to count inclusive; unreadable devices are skipped, and a
  // later spelling of a name already seen is dropped.
  for (int32_t index = 1; index <= count; ++index) {
    std::optional<std::string> name = DefinitionNameOf(*devices.Get(), index);
    if (name && !Contains(names, *name)) names.push_back(std::move(*name));
  }
  return names;
}

std::optional<std::string> IconNameOfLine(std::string_view line) {
  // std::search with the ASCII case-blind predicate finds the first "icon=", "ICON=" or any other
  // mix of case.
  const auto key = std::search(line.begin(), line.end(), kIconKey.begin(), kIconKey.end(),
                               EqualIgnoringAsciiCase);
  if (key == line.end()) return std::nullopt;
  // The +1 steps over the one character after "=", the opening quote, whatever it is; for
  // icon="a.png" the result is a.png.
  const std::size_t start = static_cast<std::size_t>(key - line.begin()) + kIconKey.size() + 1;
  if (start > line.size()) return std::nullopt;
  const std::size_t quote = line.find('"', start);
  if (quote == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(start, quote - start));
}

std::vector<std::string> GatherIconNames(const std::string& host_folder,
                                         const std::vector<std::string>& definition_names) {
  std::vector<std::string> icons;
  for (const std::string& name : definition_names) {
    // Every matching line of every definition file adds its icon, so duplicates within a file or
    // across files are kept.
    for (const std::string& line : ReadTextLines(host_folder + "Devices\\" + name + ".xml")) {
      if (std::optional<std::string> icon = IconNameOfLine(line)) icons.push_back(*icon);
    }
  }
  return icons;
}

StageContent ReadStageFile(const OpenProject& project) {
  StageContent content;
  if (!project.is_open()) return content;
  const clsIni stage = Bound(project.StageFile());
  // A missing or non-numeric DeviceCount reads as 0, which selects no device sections.
  const int count = WholeNumber(stage.GetIni("General", "DeviceCount", "0"));
  for (int number : DeviceSectionNumbers(stage, count)) {
    std::string image = stage.GetIni("Device" + std::to_string(number), "ALTIMAGE", "");
    if (!image.empty()) content.alternative_images.push_back(std::move(image));
  }
  content.background = stage.GetIni("General", "Background", "");
  // A relative background such as .\bg.jpg becomes <project folder>.\bg.jpg; the folder already
  // ends in a backslash, so the two join directly.
  if (content.background.starts_with('.')) content.background.insert(0, project.folder);
  return content;
}

std::vector<std::string> FindActivePlugins(const std::string& plugin_folder,
                                           const std::string& user_settings_file) {
  const clsIni settings = Bound(user_settings_file);
  std::vector<std::string> active;
  // The pattern adds its own backslash, so plugin_folder is taken without a trailing one, unlike
  // host_folder below.
  for (std::string& name : FileNames(plugin_folder + "\\*.dll")) {
    if (IsActive(settings, name)) active.push_back(std::move(name));
  }
  return active;
}

std::string UserSettingsFile() {
  return modCarrovan::SpecialFolderPath(platform::environ::kCsidlAppData) +
         std::string(kSettingsFolder) + "Qorv_User_Settings.ini";
}

std::optional<std::string> FindMachineSettingsFile() {
  const std::string file = std::string(kSettingsFolder).append("Qorv_Machine_Settings.ini");
  // The same relative path is tried under each folder in turn, and the first that exists is
  // returned.
  for (const std::string& folder :
       {modCarrovan::SpecialFolderPath(platform::environ::kCsidlCommonAppData),
        platform::environ::GetVariable("ALLUSERSPROFILE")}) {
    if (ExistsQuietly(folder + file)) return folder + file;
  }
  return std::nullopt;
}

std::vector<std::string> FindActiveOutputPlugins(const std::string& host_folder,
                                                 const std::string& machine_settings_file) {
  const clsIni settings = Bound(machine_settings_file);
  std::vector<std::string> active;
  for (std::string& name : FileNames(host_folder + "*.dll")) {
    if (EndsWithIgnoringCase(name, kOutputPluginEnding) && IsActive(settings, name)) {
      active.push_back(std::move(name));
    }
  }
  return active;
}

std::vector<std::string> ListProjectFiles(const OpenProject& project) {
  std::vector<std::string> names;
  if (!project.is_open()) return names;
  // Matches files such as <base>.stg and <base>.TrackList beside the project; hidden files are
  // kept here, unlike with FileNames.
  for (const fileapi::FoundFile& found : fileapi::FindFiles(project.base_filename + ".*")) {
    if (!found.directory) names.push_back(found.name);
    // DoEvents runs after every entry, folders included, so the host keeps handling messages
    // during a long listing.
    platform::ui::DoEvents();
  }
  return names;
}

}  // namespace qorv::carrovan::gathering
