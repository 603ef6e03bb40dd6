#pragma once

#include <string>
#include <vector>

namespace qorv::carrovan {

// One member of a tar archive written byte by byte, so that it can carry what no packer
// would store from a folder: names with "..", drive letters or a leading "/", and links to
// anywhere.
struct TarEntry {
  enum Type : char { kFile = '0', kHardLink = '1', kSymbolicLink = '2', kFolder = '5' };

  std::string name;
  std::string content;  // a file's bytes, or a link's target
  Type type = kFile;
  int mode = 0644;
};

// The entries as an uncompressed ustar archive.
std::string UstarArchive(const std::vector<TarEntry>& entries);

}  // namespace qorv::carrovan
