#pragma once

#include <string>
#include <vector>

namespace qorv::carrovan {

// Right after unpacking, before the sweep removes what NTFS cannot hold: a symbolic link
// whose target is a file of the staged tree takes that file's place as a copy of it, so a
// project that shares a file through a link arrives whole. Every other link (pointing
// outside the tree, dangling, at a folder, at another link, or through a linked folder)
// is left for the sweep to remove, never followed. Returns the member paths of those
// ("images/Bühne.png"), sorted, for the user to learn what did not arrive.
std::vector<std::string> CopyLinkedFiles(const std::string& staging_folder);

}  // namespace qorv::carrovan
