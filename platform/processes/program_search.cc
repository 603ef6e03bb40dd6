/*
 * Turns a Windows command line into a host program file and host-mapped arguments. ResolveCommand
 * tries each program candidate from command_line in order. FindProgram looks each candidate up,
 * either as a path or across the search folders. The first candidate found has its remaining text
 * split into arguments, and each absolute Windows path among them is mapped to the host.
 */
#include "platform/processes/program_search.h"

#include <cstdlib>

#include "platform/error.h"
#include "platform/files/winpath.h"
#include "platform/processes/command_line.h"

namespace qorv::platform::process {
namespace fs = std::filesystem;

namespace {

// A backslash, slash or drive colon anywhere means the name carries a folder, so it is taken as a
// path and not searched for.
bool HasFolder(std::string_view name) { return name.find_first_of("\\/:") != name.npos; }

bool HasExtension(std::string_view name) {
  // Only the last component is checked for a dot: for "C:\a.b\tool" the check starts after the
  // last backslash and finds none.
  std::size_t last_separator = name.find_last_of("\\/:");
  std::size_t start = last_separator == name.npos ? 0 : last_separator + 1;
  return name.find('.', start) != name.npos;
}

std::optional<fs::path> ExistingFile(std::string_view windows_path) {
  try {
    fs::path host = winpath::ToHost(windows_path);
    std::error_code ignored;
    if (fs::is_regular_file(host, ignored)) return host;
  } catch (const Error&) {
    // A name Windows cannot hold or an unknown drive names no program.
  }
  return std::nullopt;
}

std::optional<fs::path> ExistingProgram(const std::string& windows_path) {
  if (!HasExtension(windows_path)) {
    // ".exe" is tried before the bare name, so "tar" resolves to "tar.exe" when both files exist.
    if (auto found = ExistingFile(windows_path + ".exe")) return found;
  }
  return ExistingFile(windows_path);
}

std::vector<fs::path> SearchFolders() {
  std::vector<fs::path> folders;
  std::error_code error;
  // The running program's own folder is searched first; when /proc/self/exe cannot be read, that
  // folder is left out.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(self.parent_path());
  folders.push_back(winpath::ToHost("C:\\windows\\system32"));
  const char* path = std::getenv("PATH");
  std::string_view entries = path == nullptr ? "" : path;
  while (!entries.empty()) {
    std::size_t colon = entries.find(':');
    std::string_view entry = entries.substr(0, colon);
    // Empty PATH entries, as in "a::b", are skipped.
    if (!entry.empty()) folders.emplace_back(entry);
    entries = colon == entries.npos ? "" : entries.substr(colon + 1);
  }
  return folders;
}

}  // namespace

std::optional<fs::path> FindProgram(std::string_view windows_name) {
  std::string name(windows_name);
  if (name.empty()) return std::nullopt;
  if (HasFolder(name)) return ExistingProgram(name);
  for (const fs::path& folder : SearchFolders()) {
    if (auto found = ExistingProgram(winpath::ToWindows(folder) + "\\" + name)) return found;
  }
  return std::nullopt;
}

std::string MapArgument(const std::string& argument) {
  if (!winpath::IsAbsolute(argument)) return argument;
  try {
    return winpath::ToHost(argument, true).string();
  } catch (const Error&) {
    return argument;  // an unknown drive or odd name: the tool gets the text as written
  }
}

std::optional<Command> ResolveCommand(std::string_view command_line) {
  for (const command_line::ProgramCandidate& candidate :
       command_line::ProgramCandidates(command_line)) {
    std::optional<fs::path> program = FindProgram(candidate.program);
    if (!program) continue;
    Command command{*program, {}};
    for (const std::string& argument : command_line::SplitArguments(candidate.rest)) {
      command.arguments.push_back(MapArgument(argument));
    }
    return command;
  }
  return std::nullopt;
}

}  // namespace qorv::platform::process
