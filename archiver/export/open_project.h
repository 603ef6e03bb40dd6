#pragma once

#include <string>

#include "contract/plugin_helper.h"

namespace qorv::carrovan {

// The project the host has open, as the export names its parts.
struct OpenProject {
  std::string name;           // the display name
  std::string base_filename;  // the Windows path of its files without extension
  std::string folder;         // up to and including the last backslash; "" when none is open
  std::string base_name;      // after the last backslash

  // An empty folder never stands for the current folder: with no project open, nothing of
  // a project is read or exported.
  bool is_open() const { return !folder.empty() && !base_name.empty(); }
  std::string StageFile() const { return base_filename + ".stg"; }
  std::string TrackListFile() const { return base_filename + ".TrackList"; }
};

// What the helper says of the open project; empty values when it has none or cannot say.
OpenProject ReadOpenProject(com::IQorvPluginHelper* helper);

}  // namespace qorv::carrovan
