#pragma once

#include <string>

namespace qorv::carrovan {

// Gives every entry under the staging folder, at any depth, whose name is not valid UTF-8 the
// name the Windows tool that made the archive meant: its bytes read as the ANSI code page.
// Such names come from a tool that wrote them in the ANSI code page, or from unzip, which
// turns names in the OEM code page into that code page's letters. An entry whose repaired
// name is taken already keeps its name. Called right after unpacking.
void RepairMemberNames(const std::string& staging_folder);

}  // namespace qorv::carrovan
