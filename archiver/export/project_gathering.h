#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/export/open_project.h"
#include "contract/plugin_helper.h"

// The steps that find out which files of the project and its host installation go into
// the archive. The host folder is the plug-in folder followed by "\..\".
namespace qorv::carrovan::gathering {

// The definition names of the project's devices in order, each once ignoring case (the first
// spelling stays); a device whose name cannot be read is left out.
std::vector<std::string> GatherDefinitionNames(com::IQorvPluginHelper* helper);

// The icon a definition file's line names: the text between the quote after its first
// "icon=" (any case) and the next double quote; nullopt without such a quote.
std::optional<std::string> IconNameOfLine(std::string_view line);

// The icons the definition files Devices\<name>.xml name, one per mention; a file that
// cannot be read names none.
std::vector<std::string> GatherIconNames(const std::string& host_folder,
                                         const std::vector<std::string>& definition_names);

// What the project's stage file names; empty without a stage file.
struct StageContent {
  std::vector<std::string> alternative_images;
  std::string background;  // a value starting with "." stands behind the project folder
};
StageContent ReadStageFile(const OpenProject& project);

// The plug-in folder's *.dll files that the user settings file marks active.
std::vector<std::string> FindActivePlugins(const std::string& plugin_folder,
                                           const std::string& user_settings_file);

// The host's user settings file: special folder 26 and "\Fennoria\Quorvane\...".
std::string UserSettingsFile();

// The machine settings file: under special folder 35, else under ALLUSERSPROFILE; nullopt
// when neither exists.
std::optional<std::string> FindMachineSettingsFile();

// The host folder's *.out.dll files that the machine settings file marks active.
std::vector<std::string> FindActiveOutputPlugins(const std::string& host_folder,
                                                 const std::string& machine_settings_file);

// The project folder's files named after the project's base name with any extension (hidden
// ones too, folders not); the host's pending messages run after each one. None with no
// project open.
std::vector<std::string> ListProjectFiles(const OpenProject& project);

}  // namespace qorv::carrovan::gathering
