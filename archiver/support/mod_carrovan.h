#pragma once

#include <string>
#include <string_view>
#include <vector>

// Path helpers shared by the export, the import and the settings dialogs.
namespace qorv::carrovan::modCarrovan {

// True when the path (wildcards allowed in its last component) names at least one ordinary
// file: read-only counts, folders and hidden files do not. The empty path is false without
// a search. A name the file system rejects throws platform::Error.
bool FileExists(std::string_view path_name);

// FileExists, with a path the file system rejects counted as naming no file.
bool NamesAFile(std::string_view path_name);

// The special folder's path without trailing backslash, or "".
std::string SpecialFolderPath(int folder);

// The short form of an existing path, or "" when the path is missing or its short form
// would not fit 254 characters.
std::string ShortPath(std::string_view long_path);

// ".", "\", ",", "_", " ", "-": the characters a track-list search pattern escapes.
std::vector<std::string> DefaultSeparators();

// "\" followed by the piece when it equals one of the separators ignoring case, else the
// piece unchanged.
std::string EscapeChar(std::string_view piece, const std::vector<std::string>& separators);

}  // namespace qorv::carrovan::modCarrovan
