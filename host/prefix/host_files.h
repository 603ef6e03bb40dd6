#pragma once

#include <string>
#include <string_view>
#include <vector>

// Folders and files of the prefix, created by Windows path.
namespace qorv::host {

// Creates the folder with every missing parent.
void MakeFolder(std::string_view windows_path);

// Writes the bytes as the whole file, creating missing parent folders.
void WriteBytes(std::string_view windows_path, std::string_view bytes);

// Writes the lines in the ANSI code page, each ended by CR LF, as Windows tools do.
void WriteTextLines(std::string_view windows_path, const std::vector<std::string>& lines);

// The same for a file that does not exist yet: an existing file, which the user may have
// changed, is left as it is.
void AddBytes(std::string_view windows_path, std::string_view bytes);
void AddTextLines(std::string_view windows_path, const std::vector<std::string>& lines);

// Writes the key into the INI file when the file does not hold it yet.
void AddIniValue(std::string_view windows_file, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace qorv::host
