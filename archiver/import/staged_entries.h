#pragma once

#include <string>

namespace qorv::carrovan {

// Removes every entry in the folder, at any depth, that is neither a plain file nor a
// folder (a symbolic link, a device, a pipe), so that nothing unpacked from an archive is
// ever followed, placed or copied. A link is removed itself, never what it points to.
void RemoveSpecialEntries(const std::string& folder);

}  // namespace qorv::carrovan
