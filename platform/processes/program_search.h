#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding the program of a Windows command line on the host, as process creation does.
namespace qorv::platform::process {

// The host file a Windows program name names. A name with a folder is taken as a path; a
// bare name is searched in the running program's folder, C:\windows\system32 and each
// folder of PATH. A name without extension is tried with ".exe" first, then as given.
std::optional<std::filesystem::path> FindProgram(std::string_view windows_name);

// An argument that is an absolute Windows path becomes its host path; others stay.
std::string MapArgument(const std::string& argument);

// A command line resolved for starting: the program's host file and its mapped arguments.
struct Command {
  std::filesystem::path program;
  std::vector<std::string> arguments;
};
std::optional<Command> ResolveCommand(std::string_view command_line);

}  // namespace qorv::platform::process
