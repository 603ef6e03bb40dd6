#pragma once

#include "host/prefix/prefix_builder.h"

namespace qorv::host {

// The plug-ins, the stand-in cmd.exe and zip.exe and the shared libraries of this build: those that
// cmake --install put beside the running qorv-host, else those of the build tree.
InstallablePrograms BuiltPrograms();

// The stand-in media server of this build, found the same way.
std::filesystem::path BuiltMediaServer();

}  // namespace qorv::host
