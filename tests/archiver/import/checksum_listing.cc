/*
 * Builds a snapshot of a folder tree as a listing from each relative path to a one-line
 * description. Tests compare the snapshots taken before and after an operation with
 * ChangedEntries. A regular file is described by its size, permission bits and a checksum over its
 * data extents, a symlink by its target, and a directory by its permissions.
 */
#include "tests/archiver/import/checksum_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;

// FNV-1a over the data extents of the file, each with its offset.
class Checksum {
 public:
  void Add(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      // One FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime, wrapping modulo
      // 2^64.
      hash_ = (hash_ ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  // The 64-bit FNV-1a offset basis, so an empty input hashes to this value.
  std::uint64_t hash_ = 14695981039346656037ull;
};

std::string FileChecksum(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // An unopenable file gets a fixed marker string instead of a checksum, so its listing line still
  // compares.
  if (fd < 0) return "unreadable";
  Checksum checksum;
  std::vector<char> buffer(1 << 16);
  // SEEK_DATA finds the next data start at or after the offset and fails past the last one, which
  // ends the loop. Each pass hashes one extent, up to the hole that follows it.
  for (off_t data = lseek(fd, 0, SEEK_DATA); data >= 0; data = lseek(fd, data, SEEK_DATA)) {
    const off_t hole = lseek(fd, data, SEEK_HOLE);
    // Hashing each extent's offset makes two files with equal bytes but holes in different places
    // produce different checksums.
    checksum.Add(reinterpret_cast<const char*>(&data), sizeof data);
    while (data < hole) {
      const ssize_t got = pread(fd, buffer.data(), buffer.size(), data);
      if (got <= 0) break;
      checksum.Add(buffer.data(), got);
      data += got;
    }
  }
  close(fd);
  return std::to_string(checksum.value());
}

std::string Permissions(const fs::file_status& status) {
  // The raw permission bits as a decimal int, so mode 0644 becomes "420".
  return std::to_string(static_cast<int>(status.permissions()));
}

}  // namespace

ChecksumListing ListChecksums(const fs::path& folder) {
  ChecksumListing listing;
  // A missing folder yields an empty listing rather than an iterator error.
  if (!fs::exists(folder)) return listing;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // symlink_status describes the link itself, so links are listed by their target and not
    // followed.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      listing[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      listing[name] = "<dir> " + Permissions(status);
    } else if (!fs::is_regular_file(status)) {
      listing[name] = "<special>";
    } else {
      listing[name] = std::to_string(entry.file_size()) + " " + Permissions(status) + " " +
                      FileChecksum(entry.path());
    }
  }
  return listing;
}

// Returns, sorted and without repeats, each name whose line differs between the listings or that
// appears in only one of them.
std::set<std::string> ChangedEntries(const ChecksumListing& before, const ChecksumListing& after) {
  std::set<std::string> changed;
  for (const auto& [name, line] : before) {
    auto found = after.find(name);
    if (found == after.end() || found->second != line) changed.insert(name);
  }
  for (const auto& [name, line] : after) {
    if (!before.contains(name)) changed.insert(name);
  }
  return changed;
}

}  // namespace qorv::carrovan
