/*
 * Checks the profile reader and writer against a scratch prefix where drive C: is a host folder.
 * The fixture writes raw bytes to the host file and calls GetString, WriteString and SectionNames
 * through the Windows path kIni. It then compares the returned text, or the file's exact bytes,
 * with what is expected. Reads cover case, blanks, quotes, comments, duplicates and line endings.
 * Writes must change only their own line, or fail and leave the file as it was.
 */
#include "platform/files/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "tests/case_name.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::profile {
namespace {

namespace fs = std::filesystem;

constexpr char kIni[] = "C:\\settings.ini";
// Buffer size for Get: a 1100-character value comes back as 1023 characters, one less than this.
constexpr std::size_t kBuffer = 1024;

class ProfileTest : public ::testing::Test {
 protected:
  fs::path HostIni() const { return prefix_.drive_c() / "settings.ini"; }
  void WriteIni(const std::string& bytes) const { prefix_.Write(HostIni(), bytes); }
  std::string IniBytes() const { return prefix_.Read(HostIni()); }
  // The marker default lets a test tell a missing key from a key whose value is empty.
  static std::string Get(std::string_view section, std::string_view key) {
    return GetString(section, key, "<default>", kBuffer, kIni);
  }

  testing::ScratchPrefix prefix_;
};

// The file, the section and the key missing each give the default, but a present key with nothing
// after "=" gives "".
TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Get("Settings", "zip"), "<default>");
  WriteIni("[Settings]\r\nzip=\r\n");
  EXPECT_EQ(Get("Paths", "zip"), "<default>");
  EXPECT_EQ(Get("Settings", "unzip"), "<default>");
  EXPECT_EQ(Get("Settings", "zip"), "");
}

// The same file with either line ending.
class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Each "\n" is replaced by the parameter, so one text is read with CRLF and with LF endings; the
  // last line has no ending at all.
  void SetUp() override {
    std::string text =
        "stray=before any section\n"
        "[Settings]\n"
        "  Export_Music =  1  \n"
        "quoted=\"  spaced  \"\n"
        "single='x'\n"
        "mismatched=\"x'\n"
        "empty=\n"
        "; comment=hidden\n"
        "url=a;b\n"
        "  ;indented=also a comment\n"
        "no equals sign\n"
        "dup=first\n"
        "dup=second\n"
        "\tTabbed\t=\tvalue\t\n"
        "[ settings ]\n"
        "late=in the duplicate section\n"
        "[Other]\n"
        "dup=other\n"
        "[ Hand Edited ]\n"
        "inside=found";
    WriteIni(std::regex_replace(text, std::regex("\n"), GetParam()));
  }
};

// A key before any header is unreachable. Outer blanks and tabs are trimmed, but matching quotes
// keep inner blanks; mismatched quotes stay as text. A leading ";" makes a comment, while a ";"
// inside a value is kept. The first duplicate key wins, and a later header equal up to case and
// blanks does not reopen its section.
TEST_P(ProfileReadTest, FindsValuesTheWayWindowsDoes) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Settings", "stray", "<default>"},     {"SETTINGS", "export_music", "1"},
      {"settings", "quoted", "  spaced  "},   {"Settings", "single", "x"},
      {"Settings", "mismatched", "\"x'"},     {"Settings", "empty", ""},
      {"Settings", "; comment", "<default>"}, {"Settings", "url", "a;b"},
      {"Settings", ";indented", "<default>"}, {"Settings", "no equals sign", "<default>"},
      {"Settings", "DUP", "first"},           {"Settings", "tabbed", "value"},
      {"Settings", "late", "<default>"},      {"other", "dup", "other"},
      {"hand edited", "inside", "found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.value) << c.section << "/" << c.key;
  }
}

INSTANTIATE_TEST_SUITE_P(LineEndings, ProfileReadTest, ::testing::Values("\r\n", "\n"),
                         [](const auto& info) {
                           return std::string(info.param) == "\r\n" ? "CrLf" : "Lf";
                         });

// The size counts characters, not UTF-8 bytes, and leaves room for one more. Size 5 gives the four
// letters, size 1 gives "", and size 3 cuts the default to two letters.
TEST_F(ProfileTest, ValuesAndDefaultsAreCutInCharacters) {
  WriteIni("[S]\r\nk=\xE4\xF6\xFC\xDFxyz\r\n");
  EXPECT_EQ(GetString("S", "k", "", 5, kIni), "äöüß");
  EXPECT_EQ(GetString("S", "k", "", 1, kIni), "");
  EXPECT_EQ(GetString("S", "missing", "ÄÖÜ-long", 3, kIni), "ÄÖ");
  std::string long_value(1100, 'v');
  ASSERT_TRUE(WriteString("S", "long", long_value, kIni));
  EXPECT_EQ(Get("S", "long"), long_value.substr(0, 1023));
}

// Names come trimmed and decoded, and a header inside a comment line is skipped. Case variants are
// both listed, "[]" gives an empty name, and an unclosed header on the last line still counts.
TEST_F(ProfileTest, SectionNamesComeInTheFileOrder) {
  EXPECT_TRUE(SectionNames(kIni).empty());
  WriteIni("k=v\r\n[ B\xFChne ]\r\nx=1\n; [Kommentar]\r\n[Device1]\r\n[b\xFChne]\r\n[]\r\n[offen");
  EXPECT_EQ(SectionNames(kIni),
            (std::vector<std::string>{"Bühne", "Device1", "bühne", "", "offen"}));
}

// Nothing is cached between calls: the second read sees bytes rewritten behind the reader's back.
TEST_F(ProfileTest, EveryReadGoesToTheFile) {
  WriteIni("[S]\r\nk=old\r\n");
  EXPECT_EQ(Get("S", "k"), "old");
  WriteIni("[S]\r\nk=new\r\n");
  EXPECT_EQ(Get("S", "k"), "new");
}

struct WriteCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  const char* expected;
};

class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

// Mixed line endings, a ";" after a value, blank lines and comment lines, so the expected bytes
// show exactly what a write keeps.
constexpr char kOriginal[] =
    "; header\n"
    "[A]\n"
    "x = 1 ; kept as text\n"
    "\n"
    "; note\n"
    "y=2\r\n"
    "\n"
    "[B]\n"
    "z=3\n";

TEST_P(ProfileWriteTest, ChangesOnlyTheLineItWrites) {
  WriteIni(kOriginal);
  const WriteCase& c = GetParam();
  ASSERT_TRUE(WriteString(c.section, c.key, c.value, kIni));
  EXPECT_EQ(IniBytes(), c.expected);
}

// A rewritten line keeps its "x = " spacing, but everything after the "=" becomes the new value
// with a CRLF ending. A new key goes after its section's last key, before blank lines. A new
// section goes at the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Edits, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"ExistingKeyIgnoringCase", "a", "X", "9",
                  "; header\n[A]\nx = 9\r\n\n; note\ny=2\r\n\n[B]\nz=3\n"},
        WriteCase{"EmptyValue", "A", "y", "",
                  "; header\n[A]\nx = 1 ; kept as text\n\n; note\ny=\r\n\n[B]\nz=3\n"},
        WriteCase{"NewKeyAfterTheSectionsLastLine", "A", "new", "v",
                  "; header\n[A]\nx = 1 ; kept as text\n\n; note\ny=2\r\nnew=v\r\n\n[B]\nz=3\n"},
        WriteCase{"NewKeyAtTheEndOfTheFile", "b", "w", "4",
                  "; header\n[A]\nx = 1 ; kept as text\n\n; note\ny=2\r\n\n[B]\nz=3\nw=4\r\n"},
        WriteCase{
            "NewSectionAtTheEnd", "C", "k", "v",
            "; header\n[A]\nx = 1 ; kept as text\n\n; note\ny=2\r\n\n[B]\nz=3\n[C]\r\nk=v\r\n"}),
    qorv::testing::CaseName());

// A missing file is created with CRLF lines. A missing folder makes the write fail and is not
// created.
TEST_F(ProfileTest, CreatesTheFileButNotAMissingFolder) {
  ASSERT_TRUE(WriteString("Settings", "export_music", "1", kIni));
  EXPECT_EQ(IniBytes(), "[Settings]\r\nexport_music=1\r\n");
  EXPECT_FALSE(WriteString("S", "k", "v", "C:\\no folder\\x.ini"));
  EXPECT_FALSE(fs::exists(prefix_.drive_c() / "no folder"));
}

TEST_F(ProfileTest, ALastLineWithoutLineBreakGetsOneBeforeTheNewKey) {
  WriteIni("[A]\nx=1");
  ASSERT_TRUE(WriteString("A", "y", "2", kIni));
  EXPECT_EQ(IniBytes(), "[A]\nx=1\r\ny=2\r\n");
}

// A trailing lone CR counts as the line's end: it becomes CRLF, and "x" still reads "1", not
// "1\r".
TEST_F(ProfileTest, ALastLineEndingInALoneCarriageReturnKeepsItsValue) {
  WriteIni("[A]\nx=1\r");
  ASSERT_TRUE(WriteString("A", "y", "2", kIni));
  EXPECT_EQ(IniBytes(), "[A]\nx=1\r\ny=2\r\n");
  EXPECT_EQ(Get("A", "x"), "1");
}

// Section and key names match after trimming, and an existing line keeps its original blanks. New
// names are written trimmed.
TEST_F(ProfileTest, NamesCountWithoutTheirOuterBlanks) {
  WriteIni("[ Settings ]\r\n zip = a\r\n");
  EXPECT_EQ(Get("\tSettings", " zip\t"), "a");
  ASSERT_TRUE(WriteString(" Settings", "zip ", "b", kIni));
  ASSERT_TRUE(WriteString(" Paths ", " unzip ", "c", kIni));
  EXPECT_EQ(IniBytes(), "[ Settings ]\r\n zip = b\r\n[Paths]\r\nunzip=c\r\n");
  EXPECT_EQ(Get("paths", "UNZIP"), "c");
  EXPECT_EQ(Get(" paths ", " unzip "), "c");
}

// With a byte order mark the file is read and written as UTF-8, and the mark stays first, even in
// a file that held only the mark.
TEST_F(ProfileTest, AByteOrderMarkMakesTheFileUtf8AndIsKept) {
  WriteIni("\xEF\xBB\xBF[Pfade]\r\nOrdner=C:\\M\xC3\xBCll\r\n");
  EXPECT_EQ(Get("Pfade", "Ordner"), "C:\\Müll");
  ASSERT_TRUE(WriteString("Pfade", "Neu", "Bühne", kIni));
  EXPECT_EQ(IniBytes(), "\xEF\xBB\xBF[Pfade]\r\nOrdner=C:\\M\xC3\xBCll\r\nNeu=B\xC3\xBChne\r\n");
  WriteIni("\xEF\xBB\xBF");
  ASSERT_TRUE(WriteString("A", "x", "1", kIni));
  EXPECT_EQ(IniBytes(), "\xEF\xBB\xBF[A]\r\nx=1\r\n");
}

// Without a mark, "ü" is stored as one byte. With QORV_ACP set to 65001, the same byte comes back
// unconverted.
TEST_F(ProfileTest, TextIsStoredInTheAnsiCodePage) {
  ASSERT_TRUE(WriteString("Pfade", "Ordner", "C:\\Müll", kIni));
  EXPECT_EQ(IniBytes(), "[Pfade]\r\nOrdner=C:\\M\xFCll\r\n");
  EXPECT_EQ(Get("PFADE", "ordner"), "C:\\Müll");
  testing::ScopedEnvironment environment;
  environment.Set("QORV_ACP", "65001");
  EXPECT_EQ(Get("Pfade", "Ordner"), "C:\\M\xFCll");
}

// Each write would add a line break, close a header early, or make a key unreadable as written.
// All are refused, and the file keeps its bytes.
TEST_F(ProfileTest, RefusesTextThatWouldNotReadBackAsWritten) {
  WriteIni("[A]\r\nx=1\r\n");
  const std::string refused[][3] = {
      {"A", "x", "1\r\n[Injected]"},
      {"A", "k\ney", "v"},
      {"A]", "k", "v"},
      {"A", "k=v", "w"},
      {"A", ";k", "v"},
      {"A", "", "v"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(WriteString(r[0], r[1], r[2], kIni)) << r[0] << "/" << r[1] << "/" << r[2];
  }
  EXPECT_EQ(IniBytes(), "[A]\r\nx=1\r\n");
}

TEST_F(ProfileTest, AReadOnlyFileIsLeftAlone) {
  WriteIni("[A]\r\nx=1\r\n");
  fs::permissions(HostIni(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(WriteString("A", "x", "2", kIni));
  EXPECT_EQ(Get("A", "x"), "1");
}

// A FIFO in place of the file gives defaults and no sections without blocking, and it is neither
// written nor replaced.
TEST_F(ProfileTest, ANamedPipeInPlaceOfTheFileIsNeitherWaitedForNorWritten) {
  ASSERT_EQ(mkfifo(HostIni().c_str(), 0600), 0);
  EXPECT_EQ(Get("A", "x"), "<default>");
  EXPECT_TRUE(SectionNames(kIni).empty());
  EXPECT_FALSE(WriteString("A", "x", "1", kIni));
  EXPECT_TRUE(fs::is_fifo(HostIni()));
}

// The write goes to the link's target: the link stays, and the target keeps its owner-only mode.
TEST_F(ProfileTest, WritingThroughASymlinkKeepsTheLink) {
  fs::path real = prefix_.folder() / "real.ini";
  prefix_.Write(real, "[A]\r\nx=1\r\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real, HostIni());
  ASSERT_TRUE(WriteString("A", "x", "2", kIni));
  EXPECT_TRUE(fs::is_symlink(HostIni()));
  EXPECT_EQ(prefix_.Read(real), "[A]\r\nx=2\r\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Path case is ignored, so writing through a differently cased name updates the one file instead
// of creating another.
TEST_F(ProfileTest, FileNamesIgnoreCase) {
  WriteIni("[A]\r\nx=1\r\n");
  EXPECT_EQ(GetString("A", "x", "", kBuffer, "c:\\SETTINGS.INI"), "1");
  ASSERT_TRUE(WriteString("A", "x", "2", "C:\\Settings.Ini"));
  EXPECT_EQ(Get("A", "x"), "2");
  EXPECT_FALSE(fs::exists(prefix_.drive_c() / "Settings.Ini"));
}

}  // namespace
}  // namespace qorv::platform::profile
