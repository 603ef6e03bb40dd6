#pragma once

#include <ostream>
#include <string>

namespace qorv::host {

// The demo script for the example installation, for the project at `project_base`.
std::string DemoScript(const std::string& project_base);

enum class KeepDemo { kNo, kYes };

// Builds an example prefix in a fresh temporary folder, runs the demo script on it,
// printing what the plug-ins do, and removes the folder, also when the demo is interrupted;
// a kept folder stays and its place is printed. Returns the script's status.
int RunDemo(std::ostream& out, std::ostream& err, KeepDemo keep);

}  // namespace qorv::host
