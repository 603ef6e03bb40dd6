/*
 * Finds the programs this build can install: the paths compiled into the build tree, or the same
 * file names in the installed program folder beside the running qorv-host. The installed folder
 * wins whenever it holds the cmd program, and BuiltMediaServer makes the same choice.
 */
#include "host/prefix/built_programs.h"

#include <optional>

#include "host/prefix/built_program_paths.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

InstallablePrograms ProgramsOfTheBuildTree() {
  InstallablePrograms programs;
  for (const char* plugin : kBuiltPlugins) {
    // Empty entries in the compiled lists are skipped.
    if (*plugin) programs.plugins.emplace_back(plugin);
  }
  programs.cmd = kBuiltCmd;
  programs.zip = kBuiltZip;
  for (const char* library : kBuiltLibraries) {
    if (*library) programs.libraries.emplace_back(library);
  }
  return programs;
}

// Where cmake --install put the programs, when the running qorv-host is an installed one.
std::optional<fs::path> InstalledProgramFolder() {
  std::error_code no_program;
  const fs::path program = fs::read_symlink("/proc/self/exe", no_program);
  const fs::path folder = program.parent_path() / kInstalledProgramFolder;
  // The folder counts only when the executable link was read and the cmd program is a regular file
  // there; the error check comes first, so an unread link leads to no file lookup.
  if (no_program || !fs::is_regular_file(folder / fs::path(kBuiltCmd).filename())) {
    return std::nullopt;
  }
  return folder;
}

// The same files, by name, in one folder.
InstallablePrograms ProgramsIn(const fs::path& folder, const InstallablePrograms& built) {
  InstallablePrograms programs;
  for (const fs::path& plugin : built.plugins)
    programs.plugins.push_back(folder / plugin.filename());
  programs.cmd = folder / built.cmd.filename();
  programs.zip = folder / built.zip.filename();
  for (const fs::path& library : built.libraries) {
    programs.libraries.push_back(folder / library.filename());
  }
  return programs;
}

}  // namespace

InstallablePrograms BuiltPrograms() {
  const InstallablePrograms built = ProgramsOfTheBuildTree();
  const std::optional<fs::path> installed = InstalledProgramFolder();
  return installed ? ProgramsIn(*installed, built) : built;
}

fs::path BuiltMediaServer() {
  const std::optional<fs::path> installed = InstalledProgramFolder();
  return installed ? *installed / fs::path(kBuiltMediaServer).filename()
                   : fs::path(kBuiltMediaServer);
}

}  // namespace qorv::host
