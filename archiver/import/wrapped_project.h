#pragma once

#include <string>

namespace qorv::carrovan {

// Users often pack the folder that holds the project rather than its content. When the
// staged tree's top level holds exactly one folder and nothing else, and that folder holds
// settings.ini, the folder's entries become the top level. Any other tree, two wrapping
// folders among them, stays as it is.
void UnwrapProjectFolder(const std::string& staging_folder);

}  // namespace qorv::carrovan
