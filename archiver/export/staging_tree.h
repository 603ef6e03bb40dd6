#pragma once

#include <string>
#include <string_view>

// The staging tree under the temporary folder that the export fills and packs.
namespace qorv::carrovan::staging_tree {

// Removes whatever an earlier run left in the staging tree, so that none of it reaches the
// new archive; true when nothing is left.
bool Empty();

// Creates the member folder under the staging root, with all missing parents.
bool MakeFolder(std::string_view folder);

// Copies a file to <folder>\<name> in the staging tree, replacing a file of that name;
// false when it cannot (the source is missing) or the name is not a plain file name (it
// holds a separator or is "." or ".."), so nothing is written outside the folder. Throws
// platform::Error(kDiskFull) when the staging tree takes no more bytes.
bool CopyInto(std::string_view from, std::string_view folder, std::string_view name);

// True when the staging tree holds a file <folder>\<name>.
bool Holds(std::string_view folder, std::string_view name);

// The text after the path's last backslash: the name a file takes in the staging tree.
std::string FileNameOf(std::string_view windows_path);

// Writes settings.ini: the stage image's file name, then the project's base name.
void WriteSettings(std::string_view stage_image_name, std::string_view project_name);

}  // namespace qorv::carrovan::staging_tree
