/*
 * Reads and writes a project's stage file, a profile at BaseFilename.stg with a General section
 * and one DeviceN section per device. StageReader folds the file's section names once so device
 * sections are found whatever their case, and turns text values into numbers; StageWriter throws
 * when a key cannot be written. ReadProject and WriteProject share section and key names, so
 * devices come back in the order written.
 */
#include "host/objects/project.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>

#include "platform/files/profile.h"
#include "platform/text/textcase.h"

namespace qorv::host {
namespace {

// Buffer size passed to every profile read.
constexpr size_t kValueSize = 1024;
constexpr std::string_view kGeneral = "General";

std::string BaseName(std::string_view base_filename) {
  // Either separator counts: for C:\Shows\Gala the base name is Gala, and text without one is kept
  // whole.
  const size_t slash = base_filename.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? base_filename
                                                     : base_filename.substr(slash + 1));
}

std::string DeviceSection(size_t number) { return "Device" + std::to_string(number); }

class StageReader {
 public:
  explicit StageReader(std::string file) : file_(std::move(file)) {
    for (const std::string& name : platform::profile::SectionNames(file_)) {
      sections_.insert(platform::textcase::Fold(name));
    }
  }

  bool HasSection(std::string_view section) const {
    // Both sides are folded, so a file whose section is [DEVICE2] still has Device2.
    return sections_.contains(platform::textcase::Fold(section));
  }

  std::string Text(std::string_view section, std::string_view key,
                   std::string_view fallback = "") const {
    return platform::profile::GetString(section, key, fallback, kValueSize, file_);
  }

  // A value that is not a whole number counts as 0.
  int32_t Number(std::string_view section, std::string_view key) const {
    // The fallback "0" makes a missing key read as 0; the number must fill the whole text, so "12"
    // gives 12 but "12a", " 12" and an empty value give 0.
    const std::string text = Text(section, key, "0");
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
  }

  Device ReadDevice(size_t number) const {
    const std::string section = DeviceSection(number);
    return {.definition_name = Text(section, "DefinitionName"),
            .device_type = Text(section, "DeviceType"),
            .start_address = Number(section, "StartAddress"),
            .alt_image = Text(section, "ALTIMAGE")};
  }

 private:
  std::string file_;
  std::set<std::string> sections_;  // folded
};

class StageWriter {
 public:
  explicit StageWriter(std::string file) : file_(std::move(file)) {}

  void Write(std::string_view section, std::string_view key, std::string_view value) const {
    // A failed write aborts the whole save with an exception naming the file; keys written before
    // it stay written.
    if (!platform::profile::WriteString(section, key, value, file_)) {
      throw std::runtime_error("cannot write the stage file " + file_);
    }
  }

  void WriteDevice(size_t number, const Device& device) const {
    const std::string section = DeviceSection(number);
    Write(section, "DefinitionName", device.definition_name);
    Write(section, "DeviceType", device.device_type);
    Write(section, "StartAddress", std::to_string(device.start_address));
    Write(section, "ALTIMAGE", device.alt_image);
  }

 private:
  std::string file_;
};

}  // namespace

std::string StageFile(std::string_view base_filename) {
  return std::string(base_filename) + ".stg";
}

Project ReadProject(std::string_view base_filename) {
  const StageReader stage(StageFile(base_filename));
  Project project{.name = stage.Text(kGeneral, "ProjectName", BaseName(base_filename)),
                  .base_filename = std::string(base_filename),
                  .background = stage.Text(kGeneral, "Background"),
                  .devices = {}};
  // A count beyond the device sections present (a damaged or hostile file) reads no more.
  const auto count = static_cast<size_t>(std::max(stage.Number(kGeneral, "DeviceCount"), 0));
  // With DeviceCount 5 and sections Device1, Device2 and Device4, the loop reads two devices and
  // stops at the missing Device3.
  for (size_t number = 1; number <= count && stage.HasSection(DeviceSection(number)); ++number) {
    project.devices.push_back(stage.ReadDevice(number));
  }
  return project;
}

void WriteProject(const Project& project) {
  const StageWriter stage(StageFile(project.base_filename));
  stage.Write(kGeneral, "ProjectName", project.name);
  // DeviceCount is taken from the vector, so it matches the DeviceN sections written below;
  // sections left from a longer earlier save stay in the file but lie past the count.
  stage.Write(kGeneral, "DeviceCount", std::to_string(project.devices.size()));
  stage.Write(kGeneral, "Background", project.background);
  for (size_t index = 0; index < project.devices.size(); ++index) {
    stage.WriteDevice(index + 1, project.devices[index]);
  }
}

}  // namespace qorv::host
