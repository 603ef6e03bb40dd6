/*
 * Converts the staging folder's Windows path to a host path and hands the whole tree to MakePlain.
 */
#include "archiver/import/staged_tree_sweep.h"

#include "platform/files/plain_tree.h"
#include "platform/files/winpath.h"

namespace qorv::carrovan {

void SweepStagedTree(const std::string& staging_folder) {
  platform::plain_tree::MakePlain(platform::winpath::ToHost(staging_folder));
}

}  // namespace qorv::carrovan
