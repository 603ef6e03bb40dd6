#pragma once

#include <array>
#include <string>
#include <string_view>

// The layout of a project archive, shared by export and import: the staging tree that the
// archive packs, its member folders and the keys of its settings.ini.
namespace qorv::carrovan::archive_layout {

// The environment variable TEMP followed by "\qorv_carrovan\".
std::string StagingRoot();

inline constexpr std::string_view kEtc = "etc";
inline constexpr std::string_view kCustom = "custom";
inline constexpr std::string_view kDdfs = "ddfs";
inline constexpr std::string_view kIcons = "icons";
inline constexpr std::string_view kImages = "images";
inline constexpr std::string_view kMusic = "music";
inline constexpr std::string_view kOutPlugins = "outplugins";
inline constexpr std::string_view kPlugins = "plugins";
inline constexpr std::string_view kProject = "project";
inline constexpr std::string_view kStageImage = "stgimage";
inline constexpr std::string_view kSettingsIni = "settings.ini";

// The eleven top-level names, in the order the packer is given them.
inline constexpr std::array<std::string_view, 11> kTopLevelNames{
    kEtc,        kCustom,  kDdfs,    kIcons,      kImages,     kMusic,
    kOutPlugins, kPlugins, kProject, kStageImage, kSettingsIni};

// settings.ini: one section, two keys.
inline constexpr std::string_view kSettingsSection = "General";
inline constexpr std::string_view kStageImageNameKey = "stgimgname";
inline constexpr std::string_view kProjectNameKey = "projectname";

}  // namespace qorv::carrovan::archive_layout
