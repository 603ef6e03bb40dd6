#pragma once

#include <string>

namespace qorv::carrovan {

// The plug-in's own settings file: the plug-in folder followed by "\Carrovan.ini". The
// window, the dialogs and the commands all bind to this one path.
std::string SettingsFilePath();

}  // namespace qorv::carrovan
