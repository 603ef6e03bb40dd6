// What the desktop makes of texts, without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/desktop/file_types.h"
#include "platform/ui/desktop/progress_window.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::platform::ui::desktop {
namespace {

// Windows-style filter text: description and pattern alternate, separated by "|", so this text
// holds two types.
constexpr const char* kArchives =
    "BZip2 komprimiertes Archiv (*.tar.bz2)|*.tar.bz2|Zip komprimiertes Archiv (*.zip)|*.zip";

TEST(FileTypesTest, WindowsFilterListsBecomeTheDialogsTypes) {
  const std::vector<FileType> types = FileTypes(kArchives);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].description, "BZip2 komprimiertes Archiv (*.tar.bz2)");
  EXPECT_EQ(types[1].patterns, std::vector<std::string>{"*.zip"});
  // A trailing description without a pattern part is dropped, leaving Bilder as the only type.
  // Patterns within one entry are split at ";".
  EXPECT_EQ(FileTypes("Bilder|*.png;*.jpg|Rest").size(), 1u) << "a text without patterns";
  EXPECT_TRUE(FileTypes("").empty());

  struct Case {
    const char* filter;
    const char* name;
    bool shown;
  };
  // Show.TAR.BZ2 shows that matching ignores case, and Show.bz2 that the whole multi-part
  // extension is needed. A name without a dot still matches "*.*". zip.exe.txt fails "*.exe"
  // because the pattern must match the end of the name.
  const Case cases[] = {
      {"A|*.tar.bz2", "Show.TAR.BZ2", true}, {"A|*.tar.bz2", "Show.bz2", false},
      {"A|*.png;*.jpg", "Bild.jpg", true},   {"A|*.png;*.jpg", "Bild.gif", false},
      {"A|*.*", "ohne_punkt", true},         {"A|*.**", "zip", true},
      {"A|*.exe", "zip.exe.txt", false},
  };
  for (const Case& c : cases) {
    // front() relies on each case's filter yielding at least one type.
    EXPECT_EQ(Matches(FileTypes(c.filter).front(), c.name), c.shown) << c.filter << " " << c.name;
  }
}

TEST(FileTypesTest, ASavedNameWithoutExtensionTakesTheChosenTypes) {
  // The index counts from 1: 1 picks the first entry's .tar.bz2 and 2 the second's .zip. An index
  // past the end uses the default passed last. A pattern naming no type, such as "*.*", also uses
  // the default, with a dot put before bz2.
  EXPECT_EQ(ExtensionToAdd(kArchives, 1, "*.tar.bz2"), ".tar.bz2");
  EXPECT_EQ(ExtensionToAdd(kArchives, 2, "*.tar.bz2"), ".zip");
  EXPECT_EQ(ExtensionToAdd(kArchives, 7, "*.tar.bz2"), ".tar.bz2") << "no such entry";
  EXPECT_EQ(ExtensionToAdd("Alles|*.*", 1, "bz2"), ".bz2") << "a pattern that names no type";
  EXPECT_EQ(ExtensionToAdd("", 1, ""), "");
}

TEST(ProgressWindowTest, ItShowsTheToolsUnfinishedLineElseItsLastCompleteOne) {
  // The code page is set only for the scope of this test.
  testing::ScopedEnvironment environment;
  environment.Set("QORV_OEMCP", "850");
  // Never shown here: this test has no display.
  ProgressWindow progress(std::chrono::hours(1));
  progress.Started(R"(C:\Program Files\GnuWin32\bin\bsdtar.exe -vcjf "C:\a b.tar.bz2" etc)");
  // Output arrives in arbitrary chunks. An unfinished tail counts as the latest line, and the next
  // chunk continues it, so "a mus" plus "ic/..." becomes one name with its CRLF ending removed.
  progress.Output("a etc/tracks.conf\na mus");
  EXPECT_EQ(progress.latest_line(), "a mus");
  progress.Output(
      "ic/\xc3\xbc"
      "ber.wav\r\n");
  EXPECT_EQ(progress.latest_line(), "a music/über.wav");
  progress.Output("\n\n");
  EXPECT_EQ(progress.latest_line(), "a music/über.wav") << "empty lines keep the last one";
  EXPECT_FALSE(progress.shown());
  EXPECT_EQ(progress.elapsed_text(), "Laufzeit: 0:00");
  progress.Ended();
}

// Each tool's line in the character set its locale gives it: the file tools write UTF-8
// names, the text filters the ANSI code page; none writes the OEM code page.
TEST(ProgressWindowTest, ItReadsEachToolInTheCharacterSetItWrites) {
  testing::ScopedEnvironment environment;
  environment.Set("QORV_OEMCP", "850");
  environment.Set("QORV_ACP", "1252");
  struct Case {
    const char* program;
    const char* line;
  };
  // The first three tools write the name as UTF-8 bytes, the last two as a single byte in the ANSI
  // code page, and all must decode to the same name. ZIP.EXE and Cat.exe are still recognised
  // despite their case.
  const Case cases[] = {
      {R"(C:\Program Files\GnuWin32\bin\bsdtar.exe)",
       "x music/\xc3\xbc"
       "ber.wav"},
      {R"(C:\Program Files\GnuWin32\bin\ZIP.EXE)",
       "  adding: music/\xc3\xbc"
       "ber.wav"},
      {R"(C:\Program Files\GnuWin32\bin\unzip.exe)",
       "  inflating: music/\xc3\xbc"
       "ber.wav"},
      {R"(C:\Program Files\GnuWin32\bin\tr.exe)",
       "music/\xfc"
       "ber.wav"},
      {R"(C:\Program Files\GnuWin32\bin\Cat.exe)",
       "music/\xfc"
       "ber.wav"},
  };
  ProgressWindow progress(std::chrono::hours(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Each case starts and ends its own run on the one window, so nothing from one tool's run may
    // carry into the next.
    progress.Started(std::string(c.program) + " -x");
    progress.Output(std::string(c.line) + "\n");
    EXPECT_THAT(progress.latest_line(), ::testing::EndsWith("music/über.wav"));
    progress.Ended();
  }
}

}  // namespace
}  // namespace qorv::platform::ui::desktop
