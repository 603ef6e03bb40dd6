// Settings files as a damaged disk, another program or an attacker might leave them: each is
// read without a crash or a hang, gives the value the reading rules promise, and keeps every
// line when a key is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "archiver/support/cls_ini.h"
#include "tests/platform/kept_lines.h"
#include "tests/platform/scratch_prefix.h"
#include "tests/platform/text_files.h"

namespace qorv::carrovan {
namespace {

using namespace std::string_literals;

// Size of the over-long line or value in two of the files, far beyond the value limit.
constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;
// The most characters a read value keeps; the value with no line break comes back as this many
// 'z'.
constexpr std::size_t kValueLimit = 1023;

// One damaged file: bytes builds its content on demand, and expected is what GetIni returns for
// key, or "<default>" when the key must not be found.
struct HostileSettings {
  const char* name;
  std::string (*bytes)();
  const char* key;  // in section Settings
  std::string expected;
};

// Names the file in test listings, in place of its bytes.
void PrintTo(const HostileSettings& file, std::ostream* out) { *out << file.name; }

// Expected values follow the reading rules. A byte order mark, garbage or mixed CRLF and LF line
// ends do not hide a key. A key need not end with a line break. The first matching section and key
// win over later ones that differ only in case. A line holding a NUL does not match export_music.
const HostileSettings kFiles[] = {
    {"BinaryGarbage", [] { return qorv::testing::Garbage(1024 * 1024); }, "export_music",
     "<default>"},
    {"GarbageBeforeTheSection",
     [] { return qorv::testing::Garbage(64 * 1024) + "\n[Settings]\r\nexport_music=1\r\n"; },
     "export_music", "1"},
    {"KeyAfterATenMegabyteLine",
     [] {
       // The 10 MB zip value comes before export_music, so that key is found only if the reader
       // gets past the whole line.
       return "[Settings]\r\nzip=" + std::string(kTenMegabytes, 'z') + "\r\nexport_music=1\r\n";
     },
     "export_music", "1"},
    {"TenMegabyteValueWithoutLineBreak",
     [] { return "[Settings]\r\nzip=" + std::string(kTenMegabytes, 'z'); }, "zip",
     std::string(kValueLimit, 'z')},
    {"NoFinalLineBreak", [] { return std::string("[Settings]\r\nexport_music=1"); }, "export_music",
     "1"},
    {"LoneCarriageReturnAtTheEnd", [] { return std::string("[Settings]\r\nexport_music=1\r"); },
     "export_music", "1"},
    {"CrLfAndLfMixed",
     [] {
       return std::string(
           "[Paths]\nzip=C:\\zip.exe\r\n[Settings]\r\nexport_music=0\nmusic_folder=D:\\Musik\r\n");
     },
     "music_folder", "D:\\Musik"},
    {"ByteOrderMark",
     [] { return std::string("\xEF\xBB\xBF[Settings]\r\nmusic_folder=D:\\M\xC3\xBCsik\r\n"); },
     "music_folder", "D:\\Müsik"},
    {"DuplicateSections",
     [] {
       // [SETTINGS] repeats the section in another case, and the answer 1 comes from the first
       // occurrence.
       return std::string(
           "[Settings]\r\nexport_music=1\r\n[Paths]\r\nzip=x\r\n[SETTINGS]\r\nexport_music=0\r\n");
     },
     "export_music", "1"},
    {"DuplicateKeys",
     [] { return std::string("[Settings]\r\nexport_music=1\r\nEXPORT_MUSIC=0\r\n"); },
     "export_music", "1"},
    {"NulBytes", [] { return "[Settings]\r\nexport_\0music=1\r\nexport_music=0\r\n"s; },
     "export_music", "0"},
};

class HostileSettingsTest : public ::testing::TestWithParam<HostileSettings> {
 protected:
  HostileSettingsTest() { ini_.set_filename("C:\\Plugins\\Carrovan.ini"); }
  std::filesystem::path HostIni() const { return prefix_.drive_c() / "Plugins" / "Carrovan.ini"; }

  testing::ScratchPrefix prefix_;
  clsIni ini_;
};

TEST_P(HostileSettingsTest, ReadsThePromisedValueAndKeepsEveryLineOnWrite) {
  const HostileSettings& file = GetParam();
  // The bytes are built once and kept, so the file after the write can be compared with them.
  const std::string before = file.bytes();
  prefix_.Write(HostIni(), before);
  EXPECT_EQ(ini_.GetIni("Settings", file.key, "<default>"), file.expected);

  // Writing a new key must leave the probed value and every earlier line in place, as
  // KeepsOtherLines checks.
  ini_.SaveIni("Settings", "written", "ja");
  EXPECT_EQ(ini_.GetIni("Settings", "written", ""), "ja");
  EXPECT_EQ(ini_.GetIni("Settings", file.key, "<default>"), file.expected);
  EXPECT_TRUE(testing::KeepsOtherLines(before, prefix_.Read(HostIni())));
}

// Each instance is named by the file's name, so listings show that name and not the bytes.
INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::carrovan
