/*
 * Checks how ScanTrackList pulls music references out of a track list's text. A reference starts
 * after the lowercase marker associatedfilename and ends two characters before an L$keyname$
 * marker, which may be in any case. Stray characters before a drive or a parent folder are
 * dropped, and single high bytes come back as two-byte UTF-8 sequences. Text with no such start is
 * kept but flagged false. Two load tests check that order holds over many references and that a
 * long run of near-miss markers still lets the scan finish.
 */
#include "archiver/export/track_list_scan.h"

#include <gtest/gtest.h>

#include "tests/platform/scoped_environment.h"

namespace qorv::carrovan {
namespace {

// One parameterized case: its test name, the scanned text, and the references expected in order.
struct ScanCase {
  const char* name;
  std::string text;  // what tr passed on, in the ANSI code page
  std::vector<MusicReference> references;
};

// "<reference>03L$keyname$": the field number stands between a reference and its end marker.
std::string Field(const std::string& reference) {
  return "associatedfilename" + reference + "03L$keyname$";
}

// The cases at the very end of the text cut a marker short and must yield nothing for it. A
// one-character gap before L$keyname$, as in associatedfilename0L$keyname$, holds no reference,
// but the scan still goes on to the next marker.
const ScanCase kCases[] = {
    {"RelativeToTheProjectFolder", "QTL" + Field(R"(.\Musik\a.mp3)"), {{R"(.\Musik\a.mp3)"}}},
    {"AboveTheProjectFolder", Field(R"(..\music\a.mp3)"), {{R"(..\music\a.mp3)"}}},
    {"Absolute", Field(R"(C:\songs\b.mp3)"), {{R"(C:\songs\b.mp3)"}}},
    {"StrayCharactersBeforeADrive", Field(R"(x#C:\songs\b.mp3)"), {{R"(C:\songs\b.mp3)"}}},
    {"StrayCharactersBeforeAParentFolder", Field(R"(#~..\a.mp3)"), {{R"(..\a.mp3)"}}},
    {"DriveRelativeStaysAsItIs", Field("C:b.mp3"), {{"C:b.mp3"}}},
    {"InOrderWithDuplicates",
     Field(R"(.\a.mp3)") + Field(R"(C:\x\a.mp3)") + Field(R"(.\a.mp3)"),
     {{R"(.\a.mp3)"}, {R"(C:\x\a.mp3)"}, {R"(.\a.mp3)"}}},
    {"SkipMarkerIsNoReference", Field("E\xFCLpause") + Field(R"(.\b.mp3)"), {{R"(.\b.mp3)"}}},
    {"SkipMarkerOnlyDirectlyAfterTheMarker", Field("xE\xFCL..\\a"), {{R"(..\a)"}}},
    {"SkipMarkerIsNotTheUtf8SuperscriptThree",
     Field("E\xC2\xB3L"),
     {{"E\xC3\x82\xC2\xB3L", false}}},
    {"ReferenceMarkerOnlyInLowerCase", "AssociatedFilename.\\a03L$keyname$", {}},
    {"EndMarkerInAnyCase", "associatedfilename.\\a.mp303l$KeyName$", {{R"(.\a.mp3)"}}},
    {"NoEndMarkerEndsTheScan",
     Field(R"(.\a.mp3)") + R"(associatedfilename.\b.mp3)",
     {{R"(.\a.mp3)"}}},
    {"EndMarkerTooCloseHoldsNoReference",
     "associatedfilename0L$keyname$" + Field(R"(.\a)"),
     {{R"(.\a)"}}},
    {"NoColonAndNoParentFolderIsUnparsed", Field("music.mp3"), {{"music.mp3", false}}},
    {"ColonFirstIsUnparsed", Field(R"(:\a.mp3)"), {{R"(:\a.mp3)", false}}},
    {"UmlautFromTheAnsiCodePage",
     Field("C:\\Musik\\Fr\xFChling.wav"),
     {{"C:\\Musik\\Fr\xC3\xBChling.wav"}}},
    {"AReferenceMarkerAtTheVeryEnd", Field(R"(.\a)") + "associatedfilename", {{R"(.\a)"}}},
    {"ASkipMarkerCutShortAtTheVeryEnd", Field(R"(.\a)") + "associatedfilenameE\xFC", {{R"(.\a)"}}},
    {"AnEndMarkerCutShortAtTheVeryEnd", "associatedfilename.\\a.mp303L$keyname", {}},
    {"ADollarAtTheVeryEnd", "associatedfilename.\\a.mp303L$", {}},
    {"AnEndMarkerAtTheVeryStart", "L$keyname$" + Field(R"(.\a)"), {{R"(.\a)"}}},
    {"NothingToFind",
     "QTL\x1D"
     "01L$keyname$titleEinlass",
     {}},
};

class ScanTrackListTest : public ::testing::TestWithParam<ScanCase> {
 protected:
  // Unsetting QORV_ACP keeps the expected conversion from depending on that variable in the
  // runner's environment.
  ScanTrackListTest() { environment_.Unset("QORV_ACP"); }

  testing::ScopedEnvironment environment_;
};

TEST_P(ScanTrackListTest, FindsTheReferencesOfTheText) {
  EXPECT_EQ(ScanTrackList(GetParam().text), GetParam().references);
}

// The lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, ScanTrackListTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanTrackListLoadTest, AHundredThousandReferencesComeInOrder) {
  std::string text;
  std::vector<MusicReference> expected;
  for (int i = 0; i < 100'000; ++i) {
    const std::string reference = "C:\\Musik\\" + std::to_string(i) + ".wav";
    // Title text follows each reference, so the scan must pass over text between fields; 100,000
    // references check count and order at scale.
    text += Field(reference) + "titel" + std::to_string(i);
    expected.push_back({reference});
  }
  EXPECT_EQ(ScanTrackList(text), expected);
}

// Near misses of both markers everywhere, so that a scan that searched again from an earlier
// place each time would not end.
TEST(ScanTrackListLoadTest, HundredMegabytesOfNearMissesWithTheReferenceAtTheEnd) {
  // In each repetition the reference marker lacks its last letter or is followed by the skip
  // marker, and the end markers lack their final $ or a letter, so none completes.
  const std::string near_misses = "associatedfilenamassociatedfilenameE\xFCL$keyname L$keynam$";
  std::string text;
  text.reserve((100 << 20) + 64);
  while (text.size() < (100 << 20)) text += near_misses;
  text += Field(R"(C:\Musik\Finale.wav)");
  const std::vector<MusicReference> references = ScanTrackList(text);
  // Stops the test before back() is called on an empty result.
  ASSERT_FALSE(references.empty());
  EXPECT_EQ(references.back(), MusicReference{R"(C:\Musik\Finale.wav)"});
}

}  // namespace
}  // namespace qorv::carrovan
