#pragma once

#include <filesystem>

// What a Unix unpacker restored from an archive, made into what a Windows tool leaves on
// NTFS: names and bytes, nothing of Unix. An unpacker run by root restores owners, set-user-ID
// bits, capabilities, ACLs, file flags, devices and hard links, all of which would otherwise
// reach the installation.
namespace qorv::platform::plain_tree {

// Makes every entry below the folder, at any depth, plain:
// - every name is Unicode, as on NTFS, and composed: a name that is not valid UTF-8 is read
//   as the ANSI code page, the name the Windows tool that wrote it meant, and a decomposed
//   name takes its composed form, unless that name is taken;
// - only regular files and folders stay: symbolic links (removed themselves, never
//   followed), devices, pipes and sockets are removed;
// - each is owned by the running user, carries no set-user-ID, set-group-ID or sticky bit,
//   is not writable by group or others, and is readable and writable by its owner;
// - each has no file flags, no extended attributes (capabilities and ACLs included) but the
//   security module's label, which the system gives every file;
// - no two files share their storage: a hard link is broken by copying;
// - folders whose names differ only in letter case (which Windows holds as one folder) or in
//   composition are merged into one; of two files of one name ignoring case the later merged
//   replaces the other, as unpacking both on Windows would, and of a file and a folder the folder
//   stays.
// Time grows with the number of entries, whatever the depth. False when something could
// not be made plain; it has then been removed where it could be.
bool MakePlain(const std::filesystem::path& folder);

}  // namespace qorv::platform::plain_tree
