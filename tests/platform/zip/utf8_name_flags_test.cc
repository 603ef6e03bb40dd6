// Archives the marking cannot read are left exactly as they were, with the reason.
#include "platform/zip/utf8_name_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::zip {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

// Zip fields are little-endian, so the low byte comes first: U16(0x0102) gives "\x02\x01".
std::string U16(unsigned v) { return {char(v & 0xff), char(v >> 8 & 0xff)}; }
std::string U32(unsigned v) { return U16(v & 0xffff) + U16(v >> 16); }
std::string U64(unsigned long long v) { return U32(v & 0xffffffff) + U32(v >> 32); }

// A stored entry holding one byte, as a zip program writes it.
struct Entry {
  std::string name;
  std::string extra;    // in both headers
  std::string comment;  // in the central record
};

// The archive of the entries, with the offsets of each entry's two flags fields; with
// `zip64`, every central record gives its local header's offset in a zip64 field and the end
// record defers to a zip64 end record, as archives beyond 4 GB do.
struct Built {
  std::string bytes;
  std::vector<std::size_t> flags_at;
};

// Local headers and their data go straight into `bytes`, while central records collect apart,
// because the central directory's offset is only known once every local entry is written.
// `flags_at` holds two offsets per entry: index 2*i is entry i's local flags and 2*i+1 its central
// flags.
Built Archive(const std::vector<Entry>& entries, bool zip64) {
  Built built;
  std::string central;
  const std::string crc = U32(0x9e83486d);  // of "g"
  for (const Entry& entry : entries) {
    const std::size_t local_at = built.bytes.size();
    // The local flags come after the 4-byte signature and the 2-byte version needed.
    built.flags_at.push_back(local_at + 6);
    // The local header uses version 10, flags 0, method 0 and time and date 0, then the CRC,
    // compressed and uncompressed sizes of 1, and the name and extra lengths.
    built.bytes += U32(0x04034b50) + U16(10) + U16(0) + U16(0) + U32(0) + crc + U32(1) + U32(1) +
                   U16(entry.name.size()) + U16(entry.extra.size()) + entry.name + entry.extra +
                   "g";
    // In a zip64 archive the central extra starts with a field of tag 1 and length 8 that holds
    // the local offset, ahead of the entry's own extra.
    const std::string extra =
        zip64 ? U16(0x0001) + U16(8) + U64(local_at) + entry.extra : entry.extra;
    // The central flags come after the signature, the version made by and the version needed,
    // which is 8 bytes in.
    built.flags_at.push_back(central.size() + 8);  // moved below, once the data is known
    central += U32(0x02014b50) + U16(0x031e) + U16(10) + U16(0) + U16(0) + U32(0) + crc + U32(1) +
               U32(1) + U16(entry.name.size()) + U16(extra.size()) + U16(entry.comment.size()) +
               U16(0) + U16(0) + U32(0) + U32(zip64 ? 0xffffffff : local_at) + entry.name + extra +
               entry.comment;
  }
  const std::size_t central_at = built.bytes.size();
  // Only the odd indices are central offsets, so only they are shifted. For example, the first
  // entry's central flags end up at central_at + 8.
  for (std::size_t i = 1; i < built.flags_at.size(); i += 2) built.flags_at[i] += central_at;
  built.bytes += central;
  const std::size_t count = entries.size();
  if (zip64) {
    const std::size_t record_at = built.bytes.size();
    // The size 44 counts the zip64 end record's bytes that follow the size field itself.
    built.bytes += U32(0x06064b50) + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(count) +
                   U64(count) + U64(central.size()) + U64(central_at);
    built.bytes += U32(0x07064b50) + U32(0) + U64(record_at) + U32(1);
    // Counts of 0xffff and offsets of 0xffffffff send a reader to the zip64 records.
    built.bytes += U32(0x06054b50) + U16(0) + U16(0) + U16(0xffff) + U16(0xffff) + U32(0xffffffff) +
                   U32(0xffffffff) + U16(0);
  } else {
    // This end record is 22 bytes and ends the file, which the NoEndRecord damage relies on.
    built.bytes += U32(0x06054b50) + U16(0) + U16(0) + U16(count) + U16(count) +
                   U32(central.size()) + U32(central_at) + U16(0);
  }
  return built;
}

// Two entries with non-ASCII names, the first with an extra field and a comment, and one
// ASCII name between them.
std::vector<Entry> ThreeEntries() {
  // The first entry's extra holds one field with a length of 5, so the marking has to step over it
  // without changing it.
  return {{"Grün.xml", U16(0x5455) + U16(5) + std::string("\x01\x00\x00\x00\x00", 5), "Kommentar"},
          {"plain.xml", "", ""},
          {"Bühne.png", "", ""}};
}

// In this layout the name starts at byte 30. The name is 9 bytes, so the central directory starts
// at 40, is 55 bytes long, and the file is 117 bytes.
std::string OneEntryArchive() { return Archive({{"Grün.xml", "", ""}}, false).bytes; }

// The parameter chooses a zip64 archive.
class MarkingTest : public ::testing::TestWithParam<bool> {
 protected:
  ScratchPrefix prefix_;
};

TEST_P(MarkingTest, UnmarkedNamesAreMarkedInBothHeadersAndNothingElse) {
  const fs::path archive = prefix_.folder() / "three.zip";
  const Built built = Archive(ThreeEntries(), GetParam());
  ScratchPrefix::Write(archive, built.bytes);

  const FlagOutcome outcome = FlagUtf8Names(archive);

  EXPECT_TRUE(outcome.done) << outcome.problem;
  EXPECT_EQ(outcome.entries_marked, 2);
  std::string expected = built.bytes;
  // Only entries 0 and 2 have non-ASCII names. Bit 11 is 0x0800, so in the little-endian flags it
  // is the second byte that becomes 0x08.
  for (std::size_t entry : {0, 2}) {
    expected[built.flags_at[2 * entry] + 1] = 0x08;
    expected[built.flags_at[2 * entry + 1] + 1] = 0x08;
  }
  EXPECT_EQ(ScratchPrefix::Read(archive), expected);
  // A second run over an archive whose names are already marked must change nothing.
  EXPECT_TRUE(FlagUtf8Names(archive).done);
  EXPECT_EQ(ScratchPrefix::Read(archive), expected) << "a marked name stays as it is";
}

INSTANTIATE_TEST_SUITE_P(Sizes, MarkingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Zip64" : "Zip"; });

// `damage` turns a sound archive into a damaged one, and `problem` is the exact text the outcome
// must give.
struct Damage {
  const char* name;
  std::string (*damage)(std::string archive);
  const char* problem;
};

// This prints the case's name rather than its fields in test output.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedArchiveTest : public ::testing::TestWithParam<Damage> {
 protected:
  ScratchPrefix prefix_;
};

TEST_P(DamagedArchiveTest, IsLeftAsItWasWithTheReason) {
  const fs::path archive = prefix_.folder() / "damaged.zip";
  const std::string damaged = GetParam().damage(OneEntryArchive());
  ScratchPrefix::Write(archive, damaged);

  const FlagOutcome outcome = FlagUtf8Names(archive);

  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.problem, GetParam().problem);
  // The file must still hold the damaged bytes unchanged.
  EXPECT_EQ(ScratchPrefix::Read(archive), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedArchiveTest,
    ::testing::Values(Damage{"NoEndRecord",
                             [](std::string a) { return a.substr(0, a.size() - 22); },
                             "no end record"},
                      Damage{"EndRecordWithTextAfterIt",
                             [](std::string a) { return a + "trailing"; }, "no end record"},
                      Damage{"CentralDirectoryBeyondTheFile",
                             [](std::string a) {
                               // At size - 6 is the low byte of the central directory offset, so
                               // the offset becomes 127, beyond the 117-byte file.
                               a[a.size() - 6] = 0x7f;  // its offset
                               return a;
                             },
                             "central directory cut"},
                      Damage{"CentralRecordOverwritten",
                             [](std::string a) {
                               // The first "PK\x01\x02" is the central record's signature.
                               a[a.find("PK\x01\x02") + 1] = 'X';
                               return a;
                             },
                             "central directory damaged"},
                      Damage{"LocalNameOtherThanTheRecords",
                             [](std::string a) {
                               // Byte 30 is the first byte of the local name, 'G'.
                               a[30] = 'K';
                               return a;
                             },
                             "local header does not match its record"},
                      Damage{"SplitOverDisks",
                             [](std::string a) {
                               // This is four bytes into the 22-byte end record.
                               a[a.size() - 18] = 1;  // the disk of the central directory
                               return a;
                             },
                             "split archive"},
                      Damage{"Empty", [](std::string) { return std::string(); }, "no end record"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::platform::zip
