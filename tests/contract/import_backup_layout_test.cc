/*
 * Checks the on-disk lists of an import backup by round trip and by refusal. A contents list and a
 * made-by-import list must parse back to what was formatted, with either line ending. Malformed or
 * escaping lines must raise std::invalid_argument naming the line. The tests also cover where kept
 * files are placed and how backup folder names are built and ordered.
 */
#include "contract/import_backup_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qorv::import_backup {
namespace {

TEST(ImportBackupLayoutTest, ListsReadBackWhatWasWrittenWithEitherLineEnding) {
  const std::vector<ContentsEntry> entries{
      {Change::kReplaced, R"(C:\Program Files\Quorvane\Devices\Spot.xml)"},
      {Change::kAdded, R"(D:\Musik\Frühling.wav)"},
  };
  // The file entry's size and time go through format and parse unchanged, and the time needs more
  // than 32 bits.
  const MadeByImport made{{R"(C:\Program Files\Quorvane\Devices\Images)"},
                          {{R"(D:\Musik\Frühling.wav)", 2044, 1797174135467784301}}};
  const std::string contents = FormatContents(entries);
  EXPECT_EQ(
      contents,
      "ersetzt\tC:\\Program Files\\Quorvane\\Devices\\Spot.xml\nneu\tD:\\Musik\\Frühling.wav\n");
  EXPECT_EQ(ParseContents(contents), entries);
  EXPECT_EQ(ParseMade(FormatMade(made)), made);
  std::string crlf;
  // Every "\n" becomes "\r\n", so the parser has to drop the carriage return before splitting on
  // tabs.
  for (char c : contents) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseContents(crlf), entries);
  // Empty input is an empty list, not an error.
  EXPECT_TRUE(ParseContents("").empty());
}

// In each case one of the two lists is empty, and the empty list must parse without complaint.
struct BadList {
  const char* name;
  const char* contents;
  const char* made;
  // Only a substring of what() is checked, so the message may go on after it.
  const char* message;  // what the error names
};

// A list a person edited by hand: every wrong line is refused with its number, and no path
// may lead out of the drive it names.
TEST(ImportBackupLayoutTest, AHandEditedListIsRefusedNamingItsLine) {
  const BadList cases[] = {
      {"UnknownWord", "ersetzt\tC:\\a\ngeändert\tC:\\b\n", "", "line 2: expected \"ersetzt\""},
      {"SpaceForTab", "ersetzt C:\\a\n", "", "line 1: expected"},
      {"ThirdField", "neu\tC:\\a\tC:\\b\n", "", "line 1: expected"},
      {"RelativePath", "ersetzt\tProgram Files\\x\n", "", "line 1: \"Program Files\\x\" is not"},
      {"UpTheTree", "ersetzt\tC:\\a\\..\\..\\etc\\passwd\n", "", "line 1: \"C:\\a\\..\\..\\etc"},
      {"DotFolder", "neu\tC:\\.\\x\n", "", "line 1:"},
      {"ForwardSlash", "neu\tC:\\a/../../x\n", "", "line 1:"},
      {"SlashAfterDrive", "neu\tC:/x\n", "", "line 1:"},
      {"EmptyName", "neu\tC:\\a\\\\x\n", "", "line 1:"},
      {"TrailingSeparator", "neu\tC:\\a\\\n", "", "line 1:"},
      {"DriveOnly", "neu\tC:\\\n", "", "line 1:"},
      {"NoDriveLetter", "neu\t1:\\x\n", "", "line 1:"},
      {"EmptyLineInside", "neu\tC:\\x\n\nneu\tC:\\y\n", "", "line 2:"},
      {"FolderUpTheTree", "", "Ordner\tC:\\a\\..\n", "line 1:"},
      {"SizeNotANumber", "", "Datei\t12x\t5\tC:\\a\n", "line 1: expected \"Ordner\""},
      {"NegativeTime", "", "Datei\t12\t-5\tC:\\a\n", "line 1: expected"},
      {"FileWithoutTime", "", "Ordner\tC:\\a\nDatei\t12\tC:\\a\n", "line 2: expected"},
      {"HugeSize", "", "Datei\t99999999999999999999999\t5\tC:\\a\n", "line 1: expected"},
  };
  for (const BadList& bad : cases) {
    SCOPED_TRACE(bad.name);
    try {
      // The contents list is parsed first, so a case about a made list reaches ParseMade only
      // because its empty contents list parses.
      ParseContents(bad.contents);
      ParseMade(bad.made);
      // Reached only when both parses accept, which fails the case.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
  }
}

// The colon after the drive letter is dropped and the letter keeps its case, as "d:" gives "d".
TEST(ImportBackupLayoutTest, KeptFilesStandUnderTheirDriveLetter) {
  EXPECT_EQ(KeptPath(R"(C:\Program Files\Quorvane\Devices\Spot.xml)"),
            R"(C\Program Files\Quorvane\Devices\Spot.xml)");
  EXPECT_EQ(KeptPath(R"(d:\Musik\a.wav)"), R"(d\Musik\a.wav)");
}

// Backups sort by their time, then by their number within one second; other folders in
// Sicherung\ are no backups.
TEST(ImportBackupLayoutTest, BackupsSortOldestFirstAndOtherFoldersAreLeftOut) {
  // tm_year counts from 1900 and tm_mon from 0, so these fields give 13 December 2026, 14:15:02.
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 13;
  time.tm_hour = 14;
  time.tm_min = 15;
  time.tm_sec = 2;
  // Number 1 adds no suffix; higher numbers add "-N".
  EXPECT_EQ(BackupName(time, 1), "20261213-141502");
  EXPECT_EQ(BackupName(time, 10), "20261213-141502-10");
  const std::vector<std::string> names{
      "20261213-141502-10", "20261213-141503",   "20261213-141502", "20261213-141502-2",
      "20261213-141502-1",  "20261213-141502-x", "2026121-141502",  "20261213_141502",
      "meine Sachen",       "20261213-14150a",   "20251231-235959", "20261213-141502-",
      "19991231-235959",
  };
  // Within one second the unnumbered name comes first and numbers sort by value, so "-2" precedes
  // "-10", unlike a plain string sort. Names with a bad suffix, a short date, an underscore or a
  // letter are dropped.
  EXPECT_EQ(
      SortedBackups(names),
      (std::vector<std::string>{"19991231-235959", "20251231-235959", "20261213-141502",
                                "20261213-141502-2", "20261213-141502-10", "20261213-141503"}));
}

}  // namespace
}  // namespace qorv::import_backup
