// What the desktop makes of texts, without a display.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/desktop/file_chooser.h"
#include "platform/ui/desktop/progress_window.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::platform::ui::desktop {
namespace {

constexpr const char* kArchives =
    "BZip2 komprimiertes Archiv (*.tar.bz2)|*.tar.bz2|Zip komprimiertes Archiv (*.zip)|*.zip";

TEST(ChooserFilterTest, WindowsFilterListsBecomeTheChoosersEntries) {
  EXPECT_EQ(ChooserFilter(kArchives),
            "BZip2 komprimiertes Archiv (*.tar.bz2)\tZip komprimiertes Archiv (*.zip)");
  EXPECT_EQ(ChooserFilter("ausführebare Dateien (*.exe)|*.exe|Alle Dateinen (*.*)|*.**"),
            "ausführebare Dateien (*.exe)\tAlle Dateinen (*.**)");
  EXPECT_EQ(ChooserFilter("Bilder|*.png;*.jpg|Alles|*.*"), "Bilder ({*.png,*.jpg})\tAlles (*)");
  EXPECT_EQ(ChooserFilter(""), "");
}

TEST(ChooserFilterTest, ASavedNameWithoutExtensionTakesTheChosenTypes) {
  EXPECT_EQ(ExtensionToAdd(kArchives, 1, "*.tar.bz2"), ".tar.bz2");
  EXPECT_EQ(ExtensionToAdd(kArchives, 2, "*.tar.bz2"), ".zip");
  EXPECT_EQ(ExtensionToAdd(kArchives, 7, "*.tar.bz2"), ".tar.bz2") << "no such entry";
  EXPECT_EQ(ExtensionToAdd("Alles|*.*", 1, "bz2"), ".bz2") << "a pattern that names no type";
  EXPECT_EQ(ExtensionToAdd("", 1, ""), "");
}

TEST(ProgressWindowTest, ItShowsTheToolsUnfinishedLineElseItsLastCompleteOne) {
  testing::ScopedEnvironment environment;
  environment.Set("QORV_OEMCP", "850");
  // Never shown here: this test has no display.
  ProgressWindow progress(std::chrono::hours(1));
  progress.Started(R"(C:\Program Files\GnuWin32\bin\bsdtar.exe -vcjf "C:\a b.tar.bz2" etc)");
  progress.Output("a etc/tracks.conf\na mus");
  EXPECT_EQ(progress.latest_line(), "a mus");
  progress.Output(
      "ic/\x81"
      "ber.wav\r\n");
  EXPECT_EQ(progress.latest_line(), "a music/über.wav");
  progress.Output("\n\n");
  EXPECT_EQ(progress.latest_line(), "a music/über.wav") << "empty lines keep the last one";
  EXPECT_FALSE(progress.shown());
  EXPECT_EQ(progress.elapsed_text(), "Laufzeit: 0:00");
  progress.Ended();
}

}  // namespace
}  // namespace qorv::platform::ui::desktop
