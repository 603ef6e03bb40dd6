/*
 * Tests the command lines the export builds for packing, listing tracks and removing the staging
 * folder. It also tests how the packer is chosen from the archive path, and how a fresh packing
 * folder is named. The expected strings show the quoting: the archive path and the track-list path
 * are always quoted, and the member list after the archive is fixed.
 */
#include "archiver/export/packing.h"

#include <gtest/gtest.h>

#include "archiver/export/music_export.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan::packing {
namespace {

TEST(PackCommandLineTest, PackerUnquotedArchiveQuotedThenTheElevenMembers) {
  const std::string members =
      " etc custom ddfs icons images music outplugins plugins project stgimage settings.ini";
  EXPECT_EQ(PackCommandLine(Packer::kBsdtar, R"(C:\Tools\bsdtar.exe)", R"(D:\Shows\A B.tar.bz2)"),
            R"(C:\Tools\bsdtar.exe -vcjf "D:\Shows\A B.tar.bz2")" + members);
  // Even a packer path with a space stays unquoted; only the archive path gets quotes.
  EXPECT_EQ(PackCommandLine(Packer::kZip, R"(C:\Program Files\zip.exe)", R"(C:\a.zip)"),
            R"(C:\Program Files\zip.exe -r -9 "C:\a.zip")" + members);
}

TEST(PackCommandLineTest, TrackListPipeQuotesTheTrackListAndTr) {
  const music_export::TrackListTools tools{R"(C:\Tools\cat.exe)", R"(C:\My Tools\tr.exe)"};
  EXPECT_EQ(
      music_export::TrackListCommandLine(tools, R"(C:\Shows\Sommer fest)"),
      R"(cmd.exe /c C:\Tools\cat.exe "C:\Shows\Sommer fest.TrackList" | "C:\My Tools\tr.exe" -cd [:print:])");
}

TEST(PackCommandLineTest, RemovalNamesTheStagingRootInQuotes) {
  testing::ScopedEnvironment environment;
  // The staging root sits under the folder QORV_TEMP names, and the quoted path ends with a
  // backslash.
  environment.Set("QORV_TEMP", R"(C:\windows\temp)");
  EXPECT_EQ(RemovalCommandLine(), R"(cmd.exe /c rmdir /Q /S "C:\windows\temp\qorv_carrovan\")");
}

struct ExtensionCase {
  const char* archive_path;
  std::optional<Packer> packer;
};

TEST(PackerForTest, TheTextAfterTheLastDotChoosesIgnoringCase) {
  const ExtensionCase cases[] = {
      {R"(C:\a.tar.bz2)", Packer::kBsdtar}, {R"(C:\a.TAR.BZ2)", Packer::kBsdtar},
      {R"(C:\a.zip)", Packer::kZip},        {R"(C:\a.Zip)", Packer::kZip},
      {R"(C:\a.tar.gz)", std::nullopt},     {R"(C:\a.7z)", std::nullopt},
      {R"(C:\archive)", std::nullopt},      {"bz2", Packer::kBsdtar},
      {R"(C:\a.zip.txt)", std::nullopt},
  };
  // Only the text after the last dot counts, so .tar.gz and .zip.txt give no packer, while a bare
  // "bz2" with no dot still maps to bsdtar.
  for (const ExtensionCase& c : cases)
    EXPECT_EQ(PackerFor(c.archive_path), c.packer) << c.archive_path;
}

TEST(NewPackingFolderTest, BesideTheArchiveAndUnused) {
  testing::ScratchPrefix prefix;
  const std::string first = NewPackingFolder(R"(C:\Shows\Sommer.tar.bz2)");
  EXPECT_TRUE(first.starts_with(R"(C:\Shows\)")) << first;
  // Index 9 is the length of C:\Shows\, so finding no further backslash means the new folder lies
  // directly in C:\Shows.
  EXPECT_EQ(first.find('\\', 9), std::string::npos) << "directly beside it: " << first;
  EXPECT_NE(first, R"(C:\Shows\Sommer.tar.bz2)");
  // Occupying the first name with a file makes the second call pick a different name.
  prefix.Write(prefix.drive_c() / "Shows" / first.substr(9), "taken");
  const std::string second = NewPackingFolder(R"(C:\Shows\Sommer.tar.bz2)");
  EXPECT_NE(second, first) << "a name nothing has yet";
}

}  // namespace
}  // namespace qorv::carrovan::packing
