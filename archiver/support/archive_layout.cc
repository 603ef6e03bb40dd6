/*
 * Builds the staging root from the TEMP environment variable followed by a fixed folder name.
 */
#include "archiver/support/archive_layout.h"

#include "platform/processes/environ.h"

namespace qorv::carrovan::archive_layout {

std::string StagingRoot() { return platform::environ::GetVariable("TEMP") + "\\qorv_carrovan\\"; }

}  // namespace qorv::carrovan::archive_layout
