/*
 * Sets the UTF-8 name flag, in place, on a zip archive's entries whose names are valid non-ASCII
 * UTF-8 and lack it. Reader finds the end record in the file's tail and follows a zip64 locator
 * when there is one. It then walks the central directory and, for each entry to mark, checks that
 * its local header matches and plans two 2-byte writes: the local flags, then the central flags.
 * Nothing is written until every entry is planned. FlagUtf8Names then applies the writes, syncs
 * and reports the count, or the problem the Reader recorded.
 */
#include "platform/zip/utf8_name_flags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text/utf8.h"
#include "platform/unique_fd.h"

namespace qorv::platform::zip {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kFlagsInCentralHeader = 8;
constexpr std::size_t kFlagsInLocalHeader = 6;
constexpr std::uint32_t kEscape32 = 0xffffffff;

// Reads `size` bytes at `at` as a little-endian number: bytes 01 02 give 0x0201. The caller keeps
// at + size within the string.
std::uint64_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The bytes at `offset`, or none when the file holds fewer.
std::optional<std::string> ReadAt(int fd, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    // Each pread continues after a short read; end of file or an error gives none.
    const ssize_t n = pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

struct CentralDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

// One 2-byte flags field to rewrite.
struct FlagWrite {
  std::uint64_t offset;
  std::uint16_t flags;
};

class Reader {
 public:
  Reader(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

  std::optional<CentralDirectory> FindCentralDirectory() {
    // The end record is 22 bytes plus a comment of at most 0xffff bytes, so it lies in this tail;
    // a shorter file is read whole.
    const std::uint64_t tail_size = std::min<std::uint64_t>(file_size_, kEndRecordSize + 0xffff);
    const auto tail = ReadAt(fd_, file_size_ - tail_size, tail_size);
    if (!tail || tail_size < kEndRecordSize) return Fail("no end record");
    // The end record is the one whose comment reaches exactly to the end of the file.
    for (std::size_t at = tail_size - kEndRecordSize + 1; at-- > 0;) {
      if (Little(*tail, at, 4) == kEndRecord &&
          at + kEndRecordSize + Little(*tail, at + 20, 2) == tail_size) {
        // The record's file offset is passed on because the zip64 locator sits just before it.
        return ReadEndRecord(*tail, at, file_size_ - tail_size + at);
      }
    }
    return Fail("no end record");
  }

  // The flag writes for the entries to mark, all checked; none when the archive is not one
  // this can read.
  std::optional<std::vector<FlagWrite>> PlanWrites(const CentralDirectory& directory) {
    if (directory.offset + directory.size > file_size_) return Fail("central directory cut");
    const auto records = ReadAt(fd_, directory.offset, directory.size);
    if (!records) return Fail("central directory unreadable");
    std::vector<FlagWrite> writes;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < directory.entries; ++i) {
      // Each record is bounds-checked before any of its fields is read.
      if (at + kCentralHeaderSize > records->size() || Little(*records, at, 4) != kCentralHeader)
        return Fail("central directory damaged");
      const std::size_t name_size = Little(*records, at + 28, 2);
      const std::size_t extra_size = Little(*records, at + 30, 2);
      const std::size_t record_size =
          kCentralHeaderSize + name_size + extra_size + Little(*records, at + 32, 2);
      if (at + record_size > records->size()) return Fail("central directory damaged");
      const std::string name = records->substr(at + kCentralHeaderSize, name_size);
      const auto flags =
          static_cast<std::uint16_t>(Little(*records, at + kFlagsInCentralHeader, 2));
      if (NeedsMark(name, flags)) {
        if (Little(*records, at + 34, 2) != 0) return Fail("split archive");
        const auto local = LocalHeaderOffset(*records, at, name_size, extra_size);
        // The callee has already recorded the problem.
        if (!local || !PlanLocalWrite(*local, name, writes)) return std::nullopt;
        // The local write always precedes the central one, two per entry, which the count in
        // FlagUtf8Names relies on.
        writes.push_back({directory.offset + at + kFlagsInCentralHeader,
                          static_cast<std::uint16_t>(flags | kUtf8Flag)});
      }
      at += record_size;
    }
    // An archive with nothing to mark gives an empty plan, not a failure.
    return writes;
  }

  const std::string& problem() const { return problem_; }

 private:
  static bool NeedsMark(const std::string& name, std::uint16_t flags) {
    // Names that are not valid UTF-8 stay unmarked.
    return !(flags & kUtf8Flag) && !utf8::IsAscii(name) && utf8::IsValid(name);
  }

  // nullopt_t converts to any optional return type, so every planning step can fail through this.
  std::nullopt_t Fail(const char* problem) {
    problem_ = problem;
    return std::nullopt;
  }

  std::optional<CentralDirectory> ReadEndRecord(const std::string& tail, std::size_t at,
                                                std::uint64_t end_offset) {
    if (Little(tail, at + 4, 2) != 0 || Little(tail, at + 6, 2) != 0) return Fail("split archive");
    // The offset is at 16, the size at 12 and the total entry count at 10.
    CentralDirectory directory{Little(tail, at + 16, 4), Little(tail, at + 12, 4),
                               Little(tail, at + 10, 2)};
    // The locator takes the 20 bytes just before the end record; when it is absent the 32-bit
    // values stand.
    if (end_offset < kLocatorSize) return directory;
    const auto locator = ReadAt(fd_, end_offset - kLocatorSize, kLocatorSize);
    if (!locator || Little(*locator, 0, 4) != kZip64Locator) return directory;
    const auto record = ReadAt(fd_, Little(*locator, 8, 8), kZip64EndRecordSize);
    // Once a locator is found, a missing zip64 record fails rather than falling back to the 32-bit
    // values.
    if (!record || Little(*record, 0, 4) != kZip64EndRecord) return Fail("zip64 end record lost");
    return CentralDirectory{Little(*record, 48, 8), Little(*record, 40, 8), Little(*record, 32, 8)};
  }

  // The local header's offset, from the zip64 extra field when the record's own is escaped.
  std::optional<std::uint64_t> LocalHeaderOffset(const std::string& records, std::size_t at,
                                                 std::size_t name_size, std::size_t extra_size) {
    const std::uint64_t offset = Little(records, at + 42, 4);
    if (offset != kEscape32) return offset;
    // Before the offset in the zip64 field: the escaped sizes, in this order.
    std::size_t skip = 0;
    // When both sizes are escaped, skip is 16 and the offset is read 16 bytes into the field's
    // data.
    for (std::size_t size_at : {24, 20}) {
      if (Little(records, at + size_at, 4) == kEscape32) skip += 8;
    }
    const std::size_t extra_start = at + kCentralHeaderSize + name_size;
    // Each extra field is a 2-byte id, a 2-byte size and its data; the walk stops when fewer than
    // 4 bytes remain.
    for (std::size_t field = 0; field + 4 <= extra_size;) {
      const std::size_t id = Little(records, extra_start + field, 2);
      const std::size_t size = Little(records, extra_start + field + 2, 2);
      if (id == kZip64Extra && skip + 8 <= size && field + 4 + size <= extra_size) {
        return Little(records, extra_start + field + 4 + skip, 8);
      }
      field += 4 + size;
    }
    return Fail("zip64 offset missing");
  }

  bool PlanLocalWrite(std::uint64_t offset, const std::string& name,
                      std::vector<FlagWrite>& writes) {
    const auto header = ReadAt(fd_, offset, kLocalHeaderSize + name.size());
    // The signature, name length and name must all match, so flags are written only into this
    // entry's own header.
    if (!header || Little(*header, 0, 4) != kLocalHeader || Little(*header, 26, 2) != name.size() ||
        header->substr(kLocalHeaderSize) != name) {
      problem_ = "local header does not match its record";
      return false;
    }
    const auto flags = static_cast<std::uint16_t>(Little(*header, kFlagsInLocalHeader, 2));
    writes.push_back({offset + kFlagsInLocalHeader, static_cast<std::uint16_t>(flags | kUtf8Flag)});
    return true;
  }

  int fd_;
  std::uint64_t file_size_;
  std::string problem_;
};

bool WriteFlags(int fd, const FlagWrite& write) {
  const char bytes[2] = {static_cast<char>(write.flags & 0xff),
                         static_cast<char>(write.flags >> 8)};
  // pwrite writes at an absolute offset, so the file position plays no part.
  return pwrite(fd, bytes, 2, static_cast<off_t>(write.offset)) == 2;
}

}  // namespace

FlagOutcome FlagUtf8Names(const std::filesystem::path& archive) {
  // O_NOFOLLOW refuses a symbolic link as the last path component.
  UniqueFd fd(open(archive.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (!fd.valid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {.problem = "cannot open the archive"};
  }
  Reader reader(fd.get(), static_cast<std::uint64_t>(status.st_size));
  const auto directory = reader.FindCentralDirectory();
  // PlanWrites runs only once a directory is found; either failure leaves its problem in the
  // reader.
  const auto writes = directory ? reader.PlanWrites(*directory) : std::nullopt;
  if (!writes) return {.problem = reader.problem()};
  for (const FlagWrite& write : *writes) {
    if (!WriteFlags(fd.get(), write)) return {.problem = "cannot write the archive"};
  }
  // Syncs so the flags are on disk before success is reported.
  if (fsync(fd.get()) != 0) return {.problem = "cannot write the archive"};
  // Two writes per entry: 6 writes means 3 entries marked.
  return {.done = true, .entries_marked = static_cast<int>(writes->size() / 2), .problem = {}};
}

}  // namespace qorv::platform::zip
