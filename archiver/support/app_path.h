#pragma once

#include <string>
#include <string_view>

namespace qorv::carrovan {

// The Windows path of the folder that holds the plug-in library, without trailing
// backslash: the value given to SetAppPath, else the loaded library's own folder.
std::string AppPath();
void SetAppPath(std::string_view windows_folder);

}  // namespace qorv::carrovan
