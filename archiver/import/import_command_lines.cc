#include "archiver/import/import_command_lines.h"

namespace qorv::carrovan::import_command_lines {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// unzip reads its archive's file name (never the folders before it) as a wildcard pattern,
// in which "[" opens a set of characters: "Gala [1].zip" would match "Gala 1.zip". "[[]" is
// the set of "[" alone. "*" and "?", its other wildcards, no Windows name holds.
std::string AsUnzipPattern(std::string_view archive_path) {
  const std::size_t name = archive_path.find_last_of('\\') + 1;
  std::string pattern(archive_path.substr(0, name));
  for (char c : archive_path.substr(name))
    pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  return pattern;
}

}  // namespace

std::string UnpackBz2(std::string_view bsdtar_short_path, std::string_view archive_path,
                      std::string_view staging_folder) {
  return std::string(bsdtar_short_path) + " -xf " + Quoted(archive_path) + " -C " +
         Quoted(staging_folder);
}

std::string UnpackZip(std::string_view unzip_short_path, std::string_view archive_path,
                      std::string_view staging_folder) {
  return std::string(unzip_short_path) + " " + Quoted(AsUnzipPattern(archive_path)) + " -d " +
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
