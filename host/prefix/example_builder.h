#pragma once

#include <string>

namespace qorv::host {

// Adds a small show to a laid-out prefix (QORV_PREFIX): device definitions with their
// icons and stage images, a project "Sommerfest" with a stage file, a track list and its
// music, the host's configuration files and two output plug-ins, one of them active. Run
// again, it adds only what is missing: files and settings the user has changed are kept.
void BuildExample();

// The example project's BaseFilename, under the user's documents folder.
std::string ExampleProjectBase();

}  // namespace qorv::host
