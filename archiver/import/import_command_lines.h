#pragma once

#include <string>
#include <string_view>

// The command lines the import starts. The tool's path stands first, already shortened and
// unquoted; every other path stands in its long form inside double quotes.
namespace qorv::carrovan::import_command_lines {

// bsdtar unpacking the archive into the staging folder.
std::string UnpackBz2(std::string_view bsdtar_short_path, std::string_view archive_path,
                      std::string_view staging_folder);

// unzip unpacking the archive into the staging folder; a "[" in the archive's file name is
// written so that unzip matches that character alone.
std::string UnpackZip(std::string_view unzip_short_path, std::string_view archive_path,
                      std::string_view staging_folder);

// cmd.exe moving `source` (appended to the staging folder) into `destination`, replacing
// files of the same name.
std::string Move(std::string_view staging_folder, std::string_view source,
                 std::string_view destination);

// cmd.exe removing the staging folder and all it holds.
std::string RemoveStagingFolder(std::string_view staging_folder);

}  // namespace qorv::carrovan::import_command_lines
