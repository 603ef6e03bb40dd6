#pragma once

#include <filesystem>

// Removing a whole folder tree by host path.
namespace qorv::platform::tree_removal {

// Removes the path and, for a folder, everything in it, at any depth, as far as it can: a
// folder without permission to list or change it is made accessible first, the flags that
// forbid removing (immutable, append-only) are cleared, an entry that cannot be removed
// does not stop the others, and symbolic links are removed, never followed (the path itself
// too: a link is removed, never emptied). Time grows with the number of entries, whatever
// the depth. True when nothing is left (a missing path counts as removed).
bool RemoveTree(const std::filesystem::path& path);

}  // namespace qorv::platform::tree_removal
