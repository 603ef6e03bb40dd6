#pragma once

#include <ostream>
#include <string>

namespace qorv::host {

// The demo script for the example installation, for the project at `project_base`.
std::string DemoScript(const std::string& project_base);

// The demo's second part, on a second installation: imports the archive (a Windows path
// there) with another project open, whose files then sit beside those of the project
// whose files are named `project_base_name`, and lists what arrived where.
std::string ImportScript(const std::string& archive, const std::string& project_base_name);

enum class KeepDemo { kNo, kYes };

// Builds an example prefix in a fresh temporary folder, runs the demo script on it,
// printing what the plug-ins do, then imports the exported archive into a second prefix
// beside it, and removes the folder, also when the demo is interrupted; a kept folder stays
// and its place is printed. Returns the first failing script's status.
int RunDemo(std::ostream& out, std::ostream& err, KeepDemo keep);

}  // namespace qorv::host
