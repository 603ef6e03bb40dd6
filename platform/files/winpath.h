#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Windows paths on the host file system. The prefix folder holds the drives: C: is
// <prefix>/drive_c, Z: is /, other letters go through <prefix>/dosdevices/<letter>:.
// Either "\" or "/" separates components in a Windows path.
namespace qorv::platform::winpath {

// QORV_PREFIX when set, otherwise ~/.qorv. Read afresh on every call.
std::filesystem::path Prefix();

// "X:\..." (drive letter, colon, separator).
bool IsAbsolute(std::string_view windows_path);

// Makes the path absolute against the current folder and resolves "." and ".." as text,
// the Windows way: "C:\a\Plugins\..\Devices" is "C:\a\Devices" whether or not Plugins
// exists. A trailing separator is kept. Never touches the file system. An empty or blank
// path throws Error(kBadFileName): it never stands for the current folder.
std::string Normalize(std::string_view windows_path);

// False for names Windows cannot hold: empty, control characters, any of "<>|, a colon,
// and ? or * unless `allow_wildcards`.
bool IsValidName(std::string_view component, bool allow_wildcards = false);

// The host path of a Windows path: normalised, mapped through the drive map, and each
// component matched against existing directory entries ignoring case (an exact name
// first). Components that do not exist keep the case given. `allow_wildcards` admits "?"
// and "*" in the last component only, which is then taken as given. Throws Error(kBadFileName)
// for a name Windows cannot hold and Error(kPathNotFound) for an unknown drive.
std::filesystem::path ToHost(std::string_view windows_path, bool allow_wildcards = false);

// The Windows form of a host path: under a drive's folder that letter, elsewhere Z:.
std::string ToWindows(const std::filesystem::path& host_path);

// The process's current folder in Windows form, and setting it (children inherit it).
std::string CurrentDirectory();
void SetCurrentDirectory(std::string_view windows_path);

}  // namespace qorv::platform::winpath
