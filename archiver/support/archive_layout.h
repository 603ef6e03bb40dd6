#pragma once

#include <array>
#include <string>
#include <string_view>

// The project archive as export and import both see it: the staging tree under the
// temporary folder, its member names and the keys of its settings.ini.
namespace qorv::carrovan::archive_layout {

// TEMP followed by "\qorv_carrovan\".
std::string StagingRoot();

inline constexpr std::string_view kEtcFolder = "etc";
inline constexpr std::string_view kCustomFolder = "custom";
inline constexpr std::string_view kDefinitionFolder = "ddfs";
inline constexpr std::string_view kIconFolder = "icons";
inline constexpr std::string_view kImageFolder = "images";
inline constexpr std::string_view kMusicFolder = "music";
inline constexpr std::string_view kOutputPluginFolder = "outplugins";
inline constexpr std::string_view kPluginFolder = "plugins";
inline constexpr std::string_view kProjectFolder = "project";
inline constexpr std::string_view kStageImageFolder = "stgimage";
inline constexpr std::string_view kSettingsFile = "settings.ini";

// The eleven top-level members in the order the packer is given them.
inline constexpr std::array<std::string_view, 11> kMembers = {
    kEtcFolder,     kCustomFolder,     kDefinitionFolder,   kIconFolder,
    kImageFolder,   kMusicFolder,      kOutputPluginFolder, kPluginFolder,
    kProjectFolder, kStageImageFolder, kSettingsFile};

// etc\tracks.conf: the music references, one a line, ANSI code page, CR LF.
inline constexpr std::string_view kTracksFile = "etc\\tracks.conf";

// settings.ini: section General with the stage image's file name and the project's base name.
inline constexpr std::string_view kSettingsSection = "General";
inline constexpr std::string_view kStageImageNameKey = "stgimgname";
inline constexpr std::string_view kProjectNameKey = "projectname";

}  // namespace qorv::carrovan::archive_layout
