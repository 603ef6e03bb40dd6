// Archives the marking cannot read are left exactly as they were, with the reason.
#include "platform/zip/utf8_name_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::zip {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

// One stored entry "Grün.xml" holding "g", as the machine's zip writes it: local header,
// data, central record, end record; no mark.
std::string OneEntryArchive() {
  const std::string name = "Grün.xml";
  auto u16 = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
  auto u32 = [&](unsigned v) { return u16(v & 0xffff) + u16(v >> 16); };
  const std::string crc = u32(0x9e83486d);  // of "g"
  std::string local = u32(0x04034b50) + u16(10) + u16(0) + u16(0) + u32(0) + crc + u32(1) + u32(1) +
                      u16(name.size()) + u16(0) + name + "g";
  std::string central = u32(0x02014b50) + u16(0x031e) + u16(10) + u16(0) + u16(0) + u32(0) + crc +
                        u32(1) + u32(1) + u16(name.size()) + u16(0) + u16(0) + u16(0) + u16(0) +
                        u32(0) + u32(0) + name;
  std::string end = u32(0x06054b50) + u16(0) + u16(0) + u16(1) + u16(1) + u32(central.size()) +
                    u32(local.size()) + u16(0);
  return local + central + end;
}

struct Damage {
  const char* name;
  std::string (*damage)(std::string archive);
  const char* problem;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedArchiveTest : public ::testing::TestWithParam<Damage> {
 protected:
  ScratchPrefix prefix_;
};

TEST(Utf8NameFlagsTest, AnUnmarkedNameIsMarkedInBothHeadersAndNothingElse) {
  ScratchPrefix prefix;
  const fs::path archive = prefix.folder() / "one.zip";
  const std::string before = OneEntryArchive();
  ScratchPrefix::Write(archive, before);

  const FlagOutcome outcome = FlagUtf8Names(archive);

  EXPECT_TRUE(outcome.done) << outcome.problem;
  EXPECT_EQ(outcome.entries_marked, 1);
  std::string expected = before;
  expected[7] = 0x08;                              // the local header's flags
  expected[before.find("PK\x01\x02") + 9] = 0x08;  // the central record's
  EXPECT_EQ(ScratchPrefix::Read(archive), expected);
  EXPECT_TRUE(FlagUtf8Names(archive).done);
  EXPECT_EQ(ScratchPrefix::Read(archive), expected) << "a marked name stays as it is";
}

TEST_P(DamagedArchiveTest, IsLeftAsItWasWithTheReason) {
  const fs::path archive = prefix_.folder() / "damaged.zip";
  const std::string damaged = GetParam().damage(OneEntryArchive());
  ScratchPrefix::Write(archive, damaged);

  const FlagOutcome outcome = FlagUtf8Names(archive);

  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.problem, GetParam().problem);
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
                               a[a.size() - 6] = 0x7f;  // its offset
                               return a;
                             },
                             "central directory cut"},
                      Damage{"CentralRecordOverwritten",
                             [](std::string a) {
                               a[a.find("PK\x01\x02") + 1] = 'X';
                               return a;
                             },
                             "central directory damaged"},
                      Damage{"LocalNameOtherThanTheRecords",
                             [](std::string a) {
                               a[30] = 'K';
                               return a;
                             },
                             "local header does not match its record"},
                      Damage{"SplitOverDisks",
                             [](std::string a) {
                               a[a.size() - 18] = 1;  // the disk of the central directory
                               return a;
                             },
                             "split archive"},
                      Damage{"Empty", [](std::string) { return std::string(); }, "no end record"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::platform::zip
