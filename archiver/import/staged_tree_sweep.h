#pragma once

#include <string>

namespace qorv::carrovan {

// Right after unpacking: makes what the unpacker restored into what the Windows tools leave
// on NTFS, names and bytes only (platform::plain_tree::MakePlain). Nothing unpacked from an
// archive is then ever followed, or placed carrying a link, a device, an owner, a privilege
// or a flag; every name is the one the Windows tool that made the archive meant; and members
// in folders whose names differ only in case all stand in one folder.
void SweepStagedTree(const std::string& staging_folder);

}  // namespace qorv::carrovan
