#include "host/prefix/built_programs.h"

#include "host/prefix/built_program_paths.h"

namespace qorv::host {

InstallablePrograms BuiltPrograms() {
  InstallablePrograms programs;
  for (const char* plugin : kBuiltPlugins) {
    if (*plugin) programs.plugins.emplace_back(plugin);
  }
  programs.cmd = kBuiltCmd;
  return programs;
}

}  // namespace qorv::host
