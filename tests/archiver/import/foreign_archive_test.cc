// Archives that programs other than ours wrote: every name arrives as that program meant it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes/environ.h"
#include "tests/archiver/import/import_fixture.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;

struct ForeignCase {
  const char* maker;  // foreign_archives.py's name for the program
  ArchiveKind kind;
  // The names the maker could not hold ("日本" in a code page of 256 characters) reach the
  // staging tree as "??.xml", which no Windows folder can hold: ddfs is not placed.
  bool holds_every_name;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.maker; }

class ForeignArchiveTest : public ImportTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignArchiveTest, EveryNameArrivesAsItsMakerMeantIt) {
  Import(archive.PackForeign(GetParam().maker, GetParam().kind));

  const fs::path devices = HostFolder() / "Devices";
  EXPECT_EQ(qorv::testing::ScratchPrefix::Read(SpecialFolder(platform::environ::kCsidlPersonal) /
                                               "Frühling.wav"),
            "music/Frühling.wav");
  EXPECT_EQ(qorv::testing::ScratchPrefix::Read(devices / "Grün.xml"), "ddfs/Grün.xml");
  if (GetParam().holds_every_name) {
    EXPECT_EQ(qorv::testing::ScratchPrefix::Read(devices / "日本.xml"), "ddfs/日本.xml");
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  } else {
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: ddfs" -> ok)"}));
  }
  std::vector<std::string> arrived;
  for (const fs::directory_entry& entry : fs::directory_iterator(devices)) {
    arrived.push_back(entry.path().filename().string());
  }
  std::ranges::sort(arrived);
  std::vector<std::string> expected{"Grün.xml"};
  if (GetParam().holds_every_name) expected.push_back("日本.xml");
  EXPECT_EQ(arrived, expected);
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

INSTANTIATE_TEST_SUITE_P(Makers, ForeignArchiveTest,
                         ::testing::Values(ForeignCase{"pax", ArchiveKind::kBz2, true},
                                           ForeignCase{"gnutar", ArchiveKind::kBz2, true},
                                           ForeignCase{"ansitar", ArchiveKind::kBz2, false},
                                           ForeignCase{"utf8zip", ArchiveKind::kZip, true},
                                           ForeignCase{"oemzip", ArchiveKind::kZip, false}),
                         [](const auto& info) { return std::string(info.param.maker); });

}  // namespace
}  // namespace qorv::carrovan
