#pragma once

#include <string>
#include <string_view>

namespace qorv::host {

// Adds a small show to a laid-out prefix (QORV_PREFIX): device definitions with their
// icons and stage images, a project "Sommerfest" (shown as "Sommerfest 2026") with a stage
// file, a track list and its music, the host's configuration files and two output
// plug-ins, one of them active. Run again, it adds only what is missing: files and settings
// the user has changed are kept.
void BuildExample();

inline constexpr std::string_view kExampleProjectName = "Sommerfest 2026";

// What the host writes as the file of a track list entry without a file (a pause): in the
// ANSI code page the bytes E, 0xFC, L.
inline constexpr std::string_view kNoFileMark = "EüL";

// The example project's BaseFilename, under the user's documents folder.
std::string ExampleProjectBase();

}  // namespace qorv::host
