// Archives that programs other than ours wrote: every name arrives as that program meant it,
// composed, whatever the archive is named and however deep the project lies in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "tests/archiver/import/import_fixture.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

enum class Outcome {
  kEveryName,
  // The names the maker could not hold ("日本" in a code page of 256 characters) reach the
  // staging tree as "??.xml", which no Windows folder can hold: ddfs is not placed.
  kUnheldNameLost,
  // No project at the archive's root, nor in its one folder: nothing is taken.
  kRefused,
};

struct ForeignCase {
  const char* maker;  // foreign_archives.py's name for the program
  ArchiveKind kind;   // the name the archive gets, whatever it holds
  Outcome outcome = Outcome::kEveryName;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.maker; }

class ForeignArchiveTest : public ImportTest, public ::testing::WithParamInterface<ForeignCase> {
 protected:
  // The file names of a folder, sorted; none when it is missing.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }
};

TEST_P(ForeignArchiveTest, EveryNameArrivesComposedAsItsMakerMeantIt) {
  const Outcome outcome = GetParam().outcome;
  Import(archive.PackForeign(GetParam().maker, GetParam().kind));

  const fs::path devices = HostFolder() / "Devices";
  const fs::path stage_images = HostFolder() / "Resources/Stage Images";
  if (outcome == Outcome::kRefused) {
    EXPECT_EQ(MessageLines(), std::vector<std::string>{kNothingPlaced});
    EXPECT_EQ(Names(devices), std::vector<std::string>{});
    EXPECT_EQ(Names(stage_images), std::vector<std::string>{});
    EXPECT_EQ(Names(ProjectFolder()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(StagingFolder()));
    return;
  }
  EXPECT_EQ(ScratchPrefix::Read(SpecialFolder(platform::environ::kCsidlPersonal) / "Frühling.wav"),
            "music/Frühling.wav");
  EXPECT_EQ(ScratchPrefix::Read(devices / "Grün.xml"), "ddfs/Grün.xml");
  std::vector<std::string> expected_devices{"Grün.xml"};
  if (outcome == Outcome::kEveryName) {
    EXPECT_EQ(ScratchPrefix::Read(devices / "日本.xml"), "ddfs/日本.xml");
    expected_devices.push_back("日本.xml");
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  } else {
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: ddfs" -> ok)"}));
  }
  EXPECT_EQ(Names(devices), expected_devices);
  // The stage image under the name the project file's background names.
  EXPECT_EQ(Names(stage_images), std::vector<std::string>{"Gartenbühne.png"});
  EXPECT_EQ(ScratchPrefix::Read(stage_images / "Gartenbühne.png"), "stgimage/Gartenbühne.png");
  EXPECT_EQ(
      platform::profile::GetString("General", "Background", "", 1024,
                                   platform::winpath::ToWindows(ProjectFolder() / "Gala.stg")),
      R"(C:\Program Files\Quorvane\Plugins\..\Resources\Stage Images\Gartenbühne.png)");
  EXPECT_EQ(Names(ProjectFolder()), std::vector<std::string>{"Gala.stg"});
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Makers, ForeignArchiveTest,
    ::testing::Values(
        ForeignCase{"pax", ArchiveKind::kBz2}, ForeignCase{"gnutar", ArchiveKind::kBz2},
        ForeignCase{"ansitar", ArchiveKind::kBz2, Outcome::kUnheldNameLost},
        ForeignCase{"utf8zip", ArchiveKind::kZip},
        ForeignCase{"oemzip", ArchiveKind::kZip, Outcome::kUnheldNameLost},
        ForeignCase{"7zzip", ArchiveKind::kZip}, ForeignCase{"7ztar", ArchiveKind::kBz2},
        // Renamed: the first bytes choose the unpacker.
        ForeignCase{"7ztar", ArchiveKind::kZip}, ForeignCase{"gnutar", ArchiveKind::kZip},
        ForeignCase{"utf8zip", ArchiveKind::kBz2},
        // Decomposed names, as macOS writes them.
        ForeignCase{"nfdzip", ArchiveKind::kZip}, ForeignCase{"nfdtar", ArchiveKind::kBz2},
        // The folder that holds the project packed.
        ForeignCase{"wrapzip", ArchiveKind::kZip}, ForeignCase{"wraptar", ArchiveKind::kBz2},
        ForeignCase{"wrap2", ArchiveKind::kZip, Outcome::kRefused},
        ForeignCase{"beside", ArchiveKind::kZip, Outcome::kRefused},
        ForeignCase{"twoprojects", ArchiveKind::kZip, Outcome::kRefused}),
    [](const auto& info) {
      return std::string(info.param.maker) + "_as_" + KindName(info.param.kind);
    });

}  // namespace
}  // namespace qorv::carrovan
