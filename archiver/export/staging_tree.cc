/*
 * Wraps file operations on the staging tree under archive_layout::StagingRoot(): emptying it,
 * creating member folders, copying files in, checking for files and writing settings.ini. Each
 * path is the staging root followed directly by the folder, a backslash and the name.
 */
#include "archiver/export/staging_tree.h"

#include "archiver/support/archive_layout.h"
#include "archiver/support/cls_ini.h"
#include "archiver/support/mod_carrovan.h"
#include "platform/files/fileapi.h"

namespace qorv::carrovan::staging_tree {

namespace fileapi = platform::fileapi;

namespace {

bool IsPlainName(std::string_view name) {
  // Rejects an empty name, ".", ".." and any name holding either slash, so the joined path cannot
  // leave the folder.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

bool Empty() { return fileapi::RemoveTree(archive_layout::StagingRoot()); }

bool MakeFolder(std::string_view folder) {
  return fileapi::MakeSureDirectoryPathExists(archive_layout::StagingRoot() + std::string(folder) +
                                              "\\");
}

bool CopyInto(std::string_view from, std::string_view folder, std::string_view name) {
  // Names come from the project and the host's files; none may lead out of its folder.
  if (!IsPlainName(name)) return false;
  const std::string target =
      archive_layout::StagingRoot() + std::string(folder) + "\\" + std::string(name);
  // The false argument lets an existing target be replaced.
  return fileapi::CopyFileStrict(from, target, false);
}

bool Holds(std::string_view folder, std::string_view name) {
  return IsPlainName(name) &&
         modCarrovan::NamesAFile(archive_layout::StagingRoot() + std::string(folder) + "\\" +
                                 std::string(name));
}

std::string FileNameOf(std::string_view windows_path) {
  // npos + 1 wraps to 0, so a path without a backslash comes back whole.
  return std::string(windows_path.substr(windows_path.find_last_of('\\') + 1));
}

void WriteSettings(std::string_view stage_image_name, std::string_view project_name) {
  clsIni settings;
  settings.set_filename(archive_layout::StagingRoot() + std::string(archive_layout::kSettingsFile));
  settings.SaveIni(archive_layout::kSettingsSection, archive_layout::kStageImageNameKey,
                   stage_image_name);
  settings.SaveIni(archive_layout::kSettingsSection, archive_layout::kProjectNameKey, project_name);
}

}  // namespace qorv::carrovan::staging_tree
