#include "archiver/import/member_names.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/files/winpath.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

std::map<std::string, std::string> Entries(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    entries[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "<dir>" : ScratchPrefix::Read(entry.path());
  }
  return entries;
}

// Names as unpackers leave them: bytes of the ANSI code page (a Windows tar, or unzip's
// rendering of the OEM code page) become the letters they stand for, at any depth; UTF-8
// names stay, and so does a name whose repair is taken already.
TEST(MemberNamesTest, NamesThatAreNotUtf8AreReadAsTheAnsiCodePage) {
  ScratchPrefix prefix;
  const fs::path staging = prefix.drive_c() / "windows/temp/qorv_carrovan";
  const std::map<std::string, std::string> before{
      {"ddfs/Gr\xfcn.xml", "ansi"},
      {"ddfs/日本.xml", "utf-8"},
      {"music/B\xfchne \x80/Stra\xdf"
       "e/Ger\xe4t.wav",
       "nested"},
      {"icons/K\xf6nig.png", "twin in ANSI"},
      {"icons/König.png", "twin in UTF-8"},
      {"images/cut \xe6\x97.png", "cut sequence"},
  };
  for (const auto& [name, bytes] : before) ScratchPrefix::Write(staging / name, bytes);

  RepairMemberNames(platform::winpath::ToWindows(staging));

  EXPECT_EQ(Entries(staging), (std::map<std::string, std::string>{
                                  {"ddfs", "<dir>"},
                                  {"ddfs/Grün.xml", "ansi"},
                                  {"ddfs/日本.xml", "utf-8"},
                                  {"icons", "<dir>"},
                                  {"icons/K\xf6nig.png", "twin in ANSI"},
                                  {"icons/König.png", "twin in UTF-8"},
                                  {"images", "<dir>"},
                                  {"images/cut æ—.png", "cut sequence"},
                                  {"music", "<dir>"},
                                  {"music/Bühne €", "<dir>"},
                                  {"music/Bühne €/Straße", "<dir>"},
                                  {"music/Bühne €/Straße/Gerät.wav", "nested"},
                              }));
}

// A folder chain deeper than the descriptors the process may hold.
TEST(MemberNamesTest, DepthBoundsNoDescriptors) {
  ScratchPrefix prefix;
  const fs::path staging = prefix.drive_c() / "windows/temp/qorv_carrovan";
  fs::path deepest = staging;
  for (int level = 0; level < 200; ++level) deepest /= "d";
  ScratchPrefix::Write(deepest / "Gr\xfcn.xml", "deep");
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit low = old_limit;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  RepairMemberNames(platform::winpath::ToWindows(staging));

  setrlimit(RLIMIT_NOFILE, &old_limit);
  EXPECT_EQ(ScratchPrefix::Read(deepest / "Grün.xml"), "deep");
}

}  // namespace
}  // namespace qorv::carrovan
