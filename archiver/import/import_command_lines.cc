#include "archiver/import/import_command_lines.h"

namespace qorv::carrovan::import_command_lines {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string UnpackBz2(std::string_view bsdtar_short_path, std::string_view archive_path,
                      std::string_view staging_folder) {
  return std::string(bsdtar_short_path) + " -xf " + Quoted(archive_path) + " -C " +
         Quoted(staging_folder);
}

std::string UnpackZip(std::string_view unzip_short_path, std::string_view archive_path,
                      std::string_view staging_folder) {
  return std::string(unzip_short_path) + " " + Quoted(archive_path) + " -d " +
         Quoted(staging_folder);
}

std::string Move(std::string_view staging_folder, std::string_view source,
                 std::string_view destination) {
  return "cmd.exe /c move /Y " + Quoted(std::string(staging_folder) + std::string(source)) + " " +
         Quoted(destination);
}

std::string RemoveStagingFolder(std::string_view staging_folder) {
  return "cmd.exe /c rmdir /Q /S " + Quoted(staging_folder);
}

}  // namespace qorv::carrovan::import_command_lines
