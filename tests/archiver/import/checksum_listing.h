#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace qorv::carrovan {

// Every entry below a folder by relative path: a file with its size, permissions and a
// checksum of its bytes (holes of a sparse file skipped, so a file of gigabytes of zeros
// is read in no time), a folder with its permissions, a link with its target.
using ChecksumListing = std::map<std::string, std::string>;

ChecksumListing ListChecksums(const std::filesystem::path& folder);

// The paths added, removed or changed from one listing to the other.
std::set<std::string> ChangedEntries(const ChecksumListing& before, const ChecksumListing& after);

}  // namespace qorv::carrovan
