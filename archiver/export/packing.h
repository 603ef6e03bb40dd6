#pragma once

#include <optional>
#include <string>
#include <string_view>

// Packing the staging tree into the archive, and removing the tree.
namespace qorv::carrovan::packing {

enum class Packer { kBsdtar, kZip };

// The packer an archive path's extension (the text after its last ".", ignoring case)
// selects: "bz2" bsdtar, "zip" zip; nullopt for any other.
std::optional<Packer> PackerFor(std::string_view archive_path);

// The settings key of the packer's path: "bsdtar" or "zip".
std::string_view ToolName(Packer packer);

// <packer> -vcjf|-r -9 "<archive>" etc custom ddfs ... settings.ini: the packer's path in
// its short form, unquoted.
std::string PackCommandLine(Packer packer, std::string_view packer_short_path,
                            std::string_view archive_path);

// A folder beside the archive path that nothing has the name of yet.
std::string NewPackingFolder(std::string_view archive_path);

// Packs the staging tree, from the staging root as current folder, into a new file in a
// packing folder of its own beside the archive path and puts it in place of the archive
// path once the packer has succeeded (started, exit status 0, a file written). The folder
// goes afterwards with whatever the packer left in it (zip's temporary file when it
// failed), so on failure nothing at the archive path changes and no new file is left. The
// current folder is restored.
bool Pack(Packer packer, std::string_view packer_short_path, std::string_view archive_path);

// cmd.exe /c rmdir /Q /S "<staging root>"
std::string RemovalCommandLine();

// Runs the removal command hidden and waits for it, so a command started next finds no
// removal still running; a removal that cannot start is skipped.
void RemoveStagingTree();

}  // namespace qorv::carrovan::packing
