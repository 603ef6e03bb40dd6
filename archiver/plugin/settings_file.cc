/*
 * Appends the settings file's name to the plug-in folder from AppPath.
 */
#include "archiver/plugin/settings_file.h"

#include "archiver/support/app_path.h"

namespace qorv::carrovan {

std::string SettingsFilePath() { return AppPath() + "\\Carrovan.ini"; }

}  // namespace qorv::carrovan
