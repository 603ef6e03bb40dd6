#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::host {

struct Device {
  std::string definition_name;  // Devices\<definition_name>.xml
  std::string device_type;
  int32_t start_address = 0;
  std::string alt_image;  // a file under Devices\Images, or ""
};

// An open project: its BaseFilename (a Windows path without extension) and what its stage
// file BaseFilename.stg holds.
struct Project {
  std::string name;
  std::string base_filename;
  std::string background;
  std::vector<Device> devices;
};

// Reads the stage file. A missing file or key gives the defaults: no devices, no
// background, and the base name (the text after the last backslash) as name. The devices
// are the sections Device1, Device2, ... up to DeviceCount; they end early at the first
// section missing, and a DeviceCount that is no number or below 1 gives none.
Project ReadProject(std::string_view base_filename);

// Writes every key of the project into its stage file (the folder must exist).
void WriteProject(const Project& project);

std::string StageFile(std::string_view base_filename);

}  // namespace qorv::host
