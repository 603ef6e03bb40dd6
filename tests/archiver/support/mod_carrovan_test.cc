/*
 * Tests the modCarrovan helpers against files in a scratch prefix. FileExists and NamesAFile are
 * checked on Windows paths with case folding and wildcards. SpecialFolderPath is checked as read
 * from environment variables, ShortPath with its length limit counted in characters, and
 * EscapeChar with the default separators.
 */
#include "archiver/support/mod_carrovan.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan::modCarrovan {
namespace {

namespace fs = std::filesystem;

class FileExistsTest : public ::testing::Test {
 protected:
  // Builds a plain file, a dot-named file, a read-only file and a directory, so that each kind
  // gets its own answer.
  FileExistsTest() {
    prefix_.Write(prefix_.drive_c() / "Dir/plain.txt", "x");
    prefix_.Write(prefix_.drive_c() / "Dir/.hidden", "x");
    prefix_.Write(prefix_.drive_c() / "Dir/ro.cfg", "x");
    fs::permissions(prefix_.drive_c() / "Dir/ro.cfg", fs::perms::owner_read);
    fs::create_directories(prefix_.drive_c() / "Dir/Folder.d");
  }

  testing::ScratchPrefix prefix_;
};

TEST_F(FileExistsTest, TrueOnlyForOrdinaryFiles) {
  struct Case {
    const char* path;
    bool exists;
  };
  // Matching ignores case and accepts * and ? in the file name, but only ordinary files count. A
  // dot-named file, a directory, or a pattern that matches only a directory gives false, while the
  // read-only file counts.
  const Case cases[] = {
      {"", false},
      {"C:\\Dir\\plain.txt", true},
      {"c:\\DIR\\PLAIN.TXT", true},
      {"C:\\Dir\\ro.cfg", true},
      {"C:\\Dir\\.hidden", false},
      {"C:\\Dir\\Folder.d", false},
      {"C:\\Dir", false},
      {"C:\\Dir\\missing.txt", false},
      {"C:\\Missing\\plain.txt", false},
      {"C:\\Dir\\*.txt", true},
      {"C:\\Dir\\*.d", false},
      {"C:\\Dir\\*.none", false},
      {"C:\\Dir\\p?ain.*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST_F(FileExistsTest, NamesTheFileSystemRejectsRaiseAFileError) {
  // A | or " in a name, or a wildcard in a folder part, makes FileExists throw kBadFileName, while
  // NamesAFile answers false for the same paths without throwing. A wildcard in the last part is
  // accepted.
  for (const char* path : {"C:\\Dir\\a|b", "C:\\Dir\\a\"b", "C:\\D*r\\plain.txt"}) {
    try {
      FileExists(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.number(), platform::kBadFileName) << path;
    }
    EXPECT_FALSE(NamesAFile(path)) << path;
  }
  EXPECT_TRUE(NamesAFile("C:\\Dir\\p?ain.*"));
}

TEST(SpecialFolderPathTest, AnswersAsTheEnvironmentSaysWithoutTrailingBackslash) {
  testing::ScopedEnvironment environment;
  // SpecialFolderPath(n) reads QORV_CSIDL_n; a number with no variable set gives an empty string.
  environment.Set("QORV_CSIDL_26", "C:\\users\\anna\\AppData\\Roaming");
  EXPECT_EQ(SpecialFolderPath(26), "C:\\users\\anna\\AppData\\Roaming");
  EXPECT_EQ(SpecialFolderPath(12345), "");
}

TEST(ShortPathTest, ExistingPathsComeBackUnchangedOthersEmpty) {
  testing::ScratchPrefix prefix;
  prefix.Write(prefix.drive_c() / "Program Files/GnuWin32/bin/zip.exe", "");
  EXPECT_EQ(ShortPath("C:\\Program Files\\GnuWin32\\bin\\zip.exe"),
            "C:\\Program Files\\GnuWin32\\bin\\zip.exe");
  // No file by this short-style name exists in the prefix, so the answer is empty.
  EXPECT_EQ(ShortPath("C:\\PROGRA~1\\zip.exe"), "");
  std::string long_windows = "C:";
  fs::path long_host = prefix.drive_c();
  // Six names of 45 letters give 2 + 6 × 46 = 278 characters, above 254, so this path comes back
  // empty even though it exists.
  for (int i = 0; i < 6; ++i) {
    std::string name(45, static_cast<char>('a' + i));
    long_windows += "\\" + name;
    long_host /= name;
  }
  fs::create_directories(long_host);
  ASSERT_GT(long_windows.size(), 254u);
  EXPECT_EQ(ShortPath(long_windows), "");
}

TEST(ShortPathTest, TheLimitCountsCharactersNotBytes) {
  testing::ScratchPrefix prefix;
  std::string windows = "C:";
  fs::path host = prefix.drive_c();
  // Each level adds a backslash and 45 two-byte letters, so the byte size passes 254 while the
  // character count stays under it.
  for (int i = 0; i < 5; ++i) {
    std::string name;
    for (int letter = 0; letter < 45; ++letter) name += "ä";
    windows += "\\" + name;
    host /= name;
  }
  fs::create_directories(host);
  // 232 characters, 457 bytes.
  ASSERT_GT(windows.size(), 254u);
  EXPECT_EQ(ShortPath(windows), windows);
}

TEST(EscapeCharTest, EscapesExactlyTheSeparators) {
  const std::vector<std::string> separators = DefaultSeparators();
  EXPECT_EQ(separators, (std::vector<std::string>{".", "\\", ",", "_", " ", "-"}));
  struct Case {
    const char* piece;
    const char* escaped;
  };
  const Case cases[] = {
      {".", "\\."}, {"\\", "\\\\"}, {" ", "\\ "}, {",", "\\,"}, {"_", "\\_"},
      {"-", "\\-"}, {"a", "a"},     {".x", ".x"}, {"--", "--"}, {"", ""},
  };
  // Only a piece equal to a separator gets a backslash in front; longer pieces that contain one,
  // such as .x or --, stay unchanged.
  for (const Case& c : cases) EXPECT_EQ(EscapeChar(c.piece, separators), c.escaped) << c.piece;
  // Matching against the separators ignores case: x is escaped because X is in the list.
  EXPECT_EQ(EscapeChar("x", {"X"}), "\\x");
}

}  // namespace
}  // namespace qorv::carrovan::modCarrovan
