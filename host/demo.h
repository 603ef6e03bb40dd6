#pragma once

#include <ostream>
#include <string>

namespace qorv::host {

// The demo script for the example installation, for the project at `project_base`.
std::string DemoScript(const std::string& project_base);

// Builds an example prefix in a fresh temporary folder, runs the demo script on it,
// printing what the plug-ins do, and removes the folder. Returns the script's status.
int RunDemo(std::ostream& out, std::ostream& err);

}  // namespace qorv::host
