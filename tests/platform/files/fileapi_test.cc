/*
 * Tests the Windows-style file functions against a scratch prefix whose drive C is a host folder.
 * They cover wildcard matching, FindFiles and its strict form, DeleteFile, CopyFile and its strict
 * form, MakeSureDirectoryPathExists and GetShortPathName. Windows paths are resolved ignoring
 * case, so C:\DATA reaches the planted Data folder. The strict forms throw Error where the plain
 * forms return empty or false, and each test starts from the entries the fixture plants.
 */
#include "platform/files/fileapi.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "platform/error.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::fileapi {
namespace {

namespace fs = std::filesystem;

TEST(MatchesPatternTest, FollowsWindowsWildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // Matching ignores case, also for non-ASCII letters. ? takes one character even when it is
  // several bytes, and *.* and x.* also match names without a dot. The whole name must match, so
  // "*abd" has to retry past the first "ab" in "abcabd", and * matches an empty name.
  const Case cases[] = {
      {"readme.txt", "*.txt", true},
      {"README.TXT", "*.txt", true},
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},
      {"ä.txt", "?.txt", true},
      {"Äpfel.txt", "ä*", true},
      {"noext", "*.*", true},
      {"noext", "*", true},
      {"x", "x.*", true},
      {"xy", "x.*", false},
      {"a.b.c", "*.c", true},
      {"a.b.c", "*.b", false},
      {"Carrovan.ini", "Carrovan.ini", true},
      {"carrovan.ini2", "carrovan.ini", false},
      {"abcabd", "*abd", true},
      {"", "*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

class FileapiTest : public ::testing::Test {
 protected:
  // Plants a plain file, a dot-named file, a read-only file and a folder named Sub.txt, which a
  // *.txt search also finds.
  FileapiTest() {
    prefix_.Write(C("Data/file.txt"), "file");
    prefix_.Write(C("Data/.hidden.txt"), "hidden");
    prefix_.Write(C("Data/ro.txt"), "read only");
    // Removing the owner's write bit is what makes ro.txt count as read-only.
    fs::permissions(C("Data/ro.txt"), fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(C("Data/Sub.txt"));
  }

  fs::path C(const fs::path& rest) const { return prefix_.drive_c() / rest; }

  // Sorted so the assertions do not depend on the order in which the folder is listed.
  static std::vector<std::string> Names(const std::vector<FoundFile>& found) {
    std::vector<std::string> names;
    for (const FoundFile& f : found) names.push_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchPrefix prefix_;
};

TEST_F(FileapiTest, FindFilesDescribesEachMatch) {
  std::vector<FoundFile> found = FindFiles("c:\\data\\*.TXT");
  // Byte order sorts the dot first and upper case before lower case, so Sub.txt comes before
  // file.txt.
  ASSERT_EQ(Names(found),
            (std::vector<std::string>{".hidden.txt", "Sub.txt", "file.txt", "ro.txt"}));
  for (const FoundFile& f : found) {
    EXPECT_EQ(f.hidden, f.name == ".hidden.txt") << f.name;
    EXPECT_EQ(f.directory, f.name == "Sub.txt") << f.name;
    EXPECT_EQ(f.read_only, f.name == "ro.txt") << f.name;
  }
}

TEST_F(FileapiTest, FindFilesWithoutWildcardsFindsTheOneEntryIgnoringCase) {
  EXPECT_EQ(Names(FindFiles("C:\\DATA\\FILE.TXT")), std::vector<std::string>{"file.txt"});
  std::vector<FoundFile> hidden = FindFiles("C:\\Data\\.HIDDEN.txt");
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_TRUE(hidden[0].hidden);
  EXPECT_TRUE(FindFiles("C:\\Data\\missing.txt").empty());
  EXPECT_TRUE(FindFiles("C:\\Missing\\*").empty());
  // A trailing separator leaves no name to look for, so nothing is found.
  EXPECT_TRUE(FindFiles("C:\\Data\\").empty());
}

TEST_F(FileapiTest, OnlyTheStrictSearchReportsBadNames) {
  // The plain search hides a bad character such as | as an empty result, while the strict one
  // throws, as it also does for a wildcard in a folder part.
  EXPECT_TRUE(FindFiles("C:\\Data\\a|b").empty());
  EXPECT_THROW(FindFilesStrict("C:\\Data\\a|b"), Error);
  EXPECT_THROW(FindFilesStrict("C:\\Da*a\\file.txt"), Error);
  EXPECT_EQ(FindFilesStrict("C:\\Data\\f*").size(), 1u);
}

TEST_F(FileapiTest, FindFilesMarksLinksAndOtherSpecialEntries) {
  fs::create_symlink(C("Data/file.txt"), C("Data/link.dat"));
  fs::create_directory_symlink(C("Data/Sub.txt"), C("Data/folder.dat"));
  fs::create_symlink(C("Data/missing"), C("Data/dangling.dat"));
  ASSERT_EQ(mkfifo(C("Data/pipe.dat").c_str(), 0644), 0);
  prefix_.Write(C("Data/plain.dat"), "plain");
  struct Expected {
    bool special;
    bool directory;
  };
  const std::map<std::string, Expected> expected{
      {"dangling.dat", {true, false}}, {"folder.dat", {true, true}},  {"link.dat", {true, false}},
      {"pipe.dat", {true, false}},     {"plain.dat", {false, false}},
  };
  // Symbolic links, even dangling ones, and named pipes are special; a link to a folder is also a
  // directory, while a real folder is not special.
  std::vector<FoundFile> found = FindFiles("C:\\Data\\*.dat");
  ASSERT_EQ(found.size(), expected.size());
  for (const FoundFile& f : found) {
    EXPECT_EQ(f.special, expected.at(f.name).special) << f.name;
    EXPECT_EQ(f.directory, expected.at(f.name).directory) << f.name;
  }
  EXPECT_FALSE(FindFiles("C:\\Data\\Sub.txt").front().special);
}

TEST_F(FileapiTest, DeleteFileRemovesFilesAndLinksNeverWhatALinkPointsTo) {
  fs::create_directory_symlink(C("Data/Sub.txt"), C("Data/folder.lnk"));
  fs::create_symlink(C("Data/file.txt"), C("Data/file.lnk"));
  // The link is found ignoring case and removed itself, leaving the folder it points to.
  EXPECT_TRUE(DeleteFile("C:\\Data\\FOLDER.lnk"));
  EXPECT_TRUE(DeleteFile("C:\\Data\\file.lnk"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("Data/folder.lnk"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("Data/file.lnk"))));
  EXPECT_TRUE(fs::is_directory(C("Data/Sub.txt")));
  EXPECT_EQ(prefix_.Read(C("Data/file.txt")), "file");

  // Folders, missing names and bad names all give false.
  EXPECT_FALSE(DeleteFile("C:\\Data\\Sub.txt"));
  EXPECT_FALSE(DeleteFile("C:\\Data\\missing.txt"));
  EXPECT_FALSE(DeleteFile("C:\\Data\\bad|name"));
  EXPECT_TRUE(DeleteFile("C:\\Data\\file.txt"));
  EXPECT_FALSE(fs::exists(C("Data/file.txt")));
}

TEST_F(FileapiTest, CopyFileCopiesBytesAndPermissions) {
  fs::permissions(C("Data/file.txt"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The source is found ignoring case, and the copy gets the source's permission bits.
  ASSERT_TRUE(CopyFile("C:\\Data\\File.txt", "C:\\Data\\Copy.txt", false));
  EXPECT_EQ(prefix_.Read(C("Data/Copy.txt")), "file");
  EXPECT_EQ(fs::status(C("Data/Copy.txt")).permissions(),
            fs::status(C("Data/file.txt")).permissions());
}

TEST_F(FileapiTest, CopyFileOverwritesUnlessToldNotTo) {
  prefix_.Write(C("Data/target.txt"), "old content");
  // With the third argument true, an existing target makes the copy fail and stay untouched.
  EXPECT_FALSE(CopyFile("C:\\Data\\file.txt", "C:\\Data\\target.txt", true));
  EXPECT_EQ(prefix_.Read(C("Data/target.txt")), "old content");
  EXPECT_TRUE(CopyFile("C:\\Data\\file.txt", "C:\\Data\\target.txt", false));
  EXPECT_EQ(prefix_.Read(C("Data/target.txt")), "file");
}

TEST_F(FileapiTest, CopyFileRefusesWhatWouldLoseData) {
  // A missing target folder is not created.
  EXPECT_FALSE(CopyFile("C:\\Data\\file.txt", "C:\\New\\file.txt", false));
  EXPECT_FALSE(fs::exists(C("New")));
  // The same file named in another case is refused, so it is not truncated by copying onto itself.
  EXPECT_FALSE(CopyFile("C:\\Data\\file.txt", "C:\\DATA\\FILE.TXT", false));
  EXPECT_EQ(prefix_.Read(C("Data/file.txt")), "file");
  // A read-only target is not overwritten; a missing source or a folder source gives false and no
  // target.
  EXPECT_FALSE(CopyFile("C:\\Data\\file.txt", "C:\\Data\\ro.txt", false));
  EXPECT_EQ(prefix_.Read(C("Data/ro.txt")), "read only");
  EXPECT_FALSE(CopyFile("C:\\Data\\missing.txt", "C:\\Data\\x.txt", false));
  EXPECT_FALSE(CopyFile("C:\\Data\\Sub.txt", "C:\\Data\\x.txt", false));
  EXPECT_FALSE(fs::exists(C("Data/x.txt")));
}

TEST_F(FileapiTest, CopyFileNeverWaitsOnANamedPipe) {
  ASSERT_EQ(mkfifo(C("Data/pipe").c_str(), 0600), 0);
  // A named pipe as source or target fails at once instead of blocking on the open, and the pipe
  // stays a pipe.
  EXPECT_FALSE(CopyFile("C:\\Data\\pipe", "C:\\Data\\x.txt", false));
  EXPECT_FALSE(fs::exists(C("Data/x.txt")));
  EXPECT_FALSE(CopyFile("C:\\Data\\file.txt", "C:\\Data\\pipe", false));
  EXPECT_TRUE(fs::is_fifo(C("Data/pipe")));
}

// A full disk, stood in for by a file size limit (whose signal is ignored, so writes fail
// with EFBIG as they would with ENOSPC), for the length of one scope.
class ScopedFileSizeLimit {
 public:
  // signal() returns the old disposition, which is kept for the destructor; SIGXFSZ is ignored
  // before the limit is lowered.
  explicit ScopedFileSizeLimit(rlim_t bytes) : previous_signal_(signal(SIGXFSZ, SIG_IGN)) {
    // Only the soft limit is changed, so the saved hard limit lets the destructor restore the old
    // value.
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_signal_);
  }
  // Not copyable, so the limit and signal are restored exactly once.
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previous_signal_;
};

TEST_F(FileapiTest, ACopyOntoAFullDiskLeavesNoPartOfItAndSaysSoWhenAsked) {
  // The 1 MiB source (1,048,576 bytes) is far past the 65,536-byte limit, so the copy fails
  // partway through and must remove what it wrote.
  prefix_.Write(C("Data/big.bin"), std::string(1 << 20, 'x'));
  const ScopedFileSizeLimit full(64 * 1024);
  EXPECT_FALSE(CopyFile("C:\\Data\\big.bin", "C:\\Data\\copy.bin", false));
  EXPECT_FALSE(fs::exists(C("Data/copy.bin")));
  try {
    CopyFileStrict("C:\\Data\\big.bin", "C:\\Data\\copy.bin", false);
    ADD_FAILURE() << "a full disk reads as an ordinary failure";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kDiskFull);
  }
  EXPECT_FALSE(fs::exists(C("Data/copy.bin")));
  // The strict form still returns true on success and false for an ordinary failure such as a
  // missing source; only a full disk throws.
  EXPECT_TRUE(CopyFileStrict("C:\\Data\\file.txt", "C:\\Data\\small.txt", false));
  EXPECT_FALSE(CopyFileStrict("C:\\Data\\missing.txt", "C:\\Data\\x.txt", false));
}

TEST_F(FileapiTest, MakeSureDirectoryPathExistsCreatesFoldersUpToTheLastSeparator) {
  // Folders are made up to the last backslash only, so file.txt itself is not created.
  EXPECT_TRUE(MakeSureDirectoryPathExists("C:\\a\\b\\c\\file.txt"));
  EXPECT_TRUE(fs::is_directory(C("a/b/c")));
  EXPECT_FALSE(fs::exists(C("a/b/c/file.txt")));
  // DATA resolves to the existing Data folder ignoring case, and a trailing backslash makes New a
  // folder too.
  EXPECT_TRUE(MakeSureDirectoryPathExists("C:\\DATA\\New\\"));
  EXPECT_TRUE(fs::is_directory(C("Data/New")));
  // A file in the way or a bad name gives false.
  EXPECT_FALSE(MakeSureDirectoryPathExists("C:\\Data\\file.txt\\below\\x"));
  EXPECT_FALSE(MakeSureDirectoryPathExists("C:\\bad|name\\x"));
}

TEST_F(FileapiTest, ShortPathsAreTheExistingPathItself) {
  // An existing path comes back exactly as it was given, in its own case; a missing or bad path
  // gives an empty string.
  EXPECT_EQ(GetShortPathName("C:\\data\\FILE.txt"), "C:\\data\\FILE.txt");
  EXPECT_EQ(GetShortPathName("C:\\Data"), "C:\\Data");
  EXPECT_EQ(GetShortPathName("C:\\Data\\missing.txt"), "");
  EXPECT_EQ(GetShortPathName("C:\\bad|name"), "");
}

}  // namespace
}  // namespace qorv::platform::fileapi
