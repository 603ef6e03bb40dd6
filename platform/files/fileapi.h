#pragma once

// files/: the Windows file system as the plug-ins see it. Windows paths with drive letters
// map into the prefix and back, finding names regardless of case as Windows does (winpath);
// folders are searched, made, copied and removed the way FindFirstFile, CopyFile,
// MakeSureDirectoryPathExists and rmdir do (fileapi, file_copy, tree_removal); and the
// private-profile functions read and write INI files (profile).

#include <string>
#include <string_view>
#include <vector>

// Files and folders by Windows path.
namespace qorv::platform::fileapi {

struct FoundFile {
  std::string name;  // the entry's name as stored
  bool directory = false;
  bool hidden = false;  // its name starts with "."
  bool read_only = false;
  // Neither a plain file nor a folder: a symbolic link (whatever it points to, if
  // anything), a device, a pipe or a socket. `directory` and `read_only` then describe
  // what a link points to.
  bool special = false;
};

// Windows pattern match of one name: "*" any run, "?" one character, ignoring case;
// "*.*" also matches names without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// FindFirstFile/FindNextFile: the entries of the pattern's folder whose names match its
// last component (which may hold wildcards), without "." and "..". An invalid name or a
// missing folder gives no entries.
std::vector<FoundFile> FindFiles(std::string_view windows_pattern);

// As FindFiles, but a name Windows cannot hold throws Error(kBadFileName) and an unknown
// drive Error(kPathNotFound), for callers that must report what the file system rejects.
std::vector<FoundFile> FindFilesStrict(std::string_view windows_pattern);

// Copies a file, replacing the target unless `fail_if_exists`; never creates folders.
bool CopyFile(std::string_view from, std::string_view to, bool fail_if_exists);

// As CopyFile, but a target whose file system takes no more bytes throws Error(kDiskFull),
// for callers to whom a full disk means more than one missing file.
bool CopyFileStrict(std::string_view from, std::string_view to, bool fail_if_exists);

// MoveFileEx with MOVEFILE_REPLACE_EXISTING: renames a file within its file system,
// replacing an existing target in one step. False, with nothing changed, on failure.
bool MoveFileReplacing(std::string_view from, std::string_view to);

// Deletes a file, or a link or other special entry itself (never what a link points
// to), never a folder; false when it cannot.
bool DeleteFile(std::string_view windows_path);

// Removes a folder and everything in it as far as it can (tree_removal::RemoveTree); true
// when nothing is left. The empty path, a drive's root and an invalid name remove nothing.
bool RemoveTree(std::string_view windows_folder);

// ReadFile of a file's first bytes: up to `count` of them, fewer for a shorter file. Empty
// for a missing or unreadable file and for anything but a regular file, which is never
// waited on (a named pipe).
std::string ReadFileStart(std::string_view windows_path, std::size_t count);

// Creates every missing folder of the path up to its last separator (a path ending in
// "\" names a folder; after the last "\" stands a file name that is not created).
bool MakeSureDirectoryPathExists(std::string_view windows_path);

// The host file system has no 8.3 names: an existing path comes back unchanged, a
// missing one as "".
std::string GetShortPathName(std::string_view windows_path);

}  // namespace qorv::platform::fileapi
