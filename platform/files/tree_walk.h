#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

// Walking a folder tree through descriptors. Names are always taken relative to their
// folder's descriptor, never joined into ever longer paths, so a tree of any depth is walked
// (a path of thousands of levels is far beyond what the system resolves); at most a few
// descriptors are open at a time, and each entry is listed once.
namespace qorv::platform::tree_walk {

class Visitor {
 public:
  virtual ~Visitor() = default;
  // The folder has been opened (its descriptor) and its entries are about to be listed; it
  // may still change them.
  virtual void EnterFolder(int /*folder*/) {}
  // An entry of the folder that is not a folder. A symbolic link is such an entry, never
  // followed.
  virtual void VisitEntry(int /*folder*/, const std::string& /*name*/,
                          const struct stat& /*status*/) {}
  // Every entry of the subfolder `name` of `parent` has been visited.
  virtual void LeaveFolder(int /*parent*/, const std::string& /*name*/) {}
};

// Walks the tree below the folder, which is not followed if it is a symbolic link: every
// folder is entered before its entries and left after them. False when a folder could not
// be opened or listed; the rest is walked all the same.
bool Walk(const std::filesystem::path& folder, Visitor& visitor);

// The names of the folder's entries, "." and ".." left out; empty when it cannot be listed.
std::vector<std::string> EntryNames(int folder);

// Opens the folder `name` of `parent` without following a link. A folder its owner may not
// list is given its owner's permissions first: what is ours stays ours to change. -1 when
// it cannot be opened.
int OpenFolder(int parent, const std::string& name);

}  // namespace qorv::platform::tree_walk
