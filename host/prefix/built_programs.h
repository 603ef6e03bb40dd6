#pragma once

#include "host/prefix/prefix_builder.h"

namespace qorv::host {

// The plug-ins and the stand-in cmd.exe of this build tree, where the build put them.
InstallablePrograms BuiltPrograms();

}  // namespace qorv::host
