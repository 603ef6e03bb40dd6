/*
 * Checks how Windows paths map to host paths inside a scratch prefix. C: is the prefix's drive
 * folder, other letters are links in dosdevices, and Z: is the host root. Paths are normalised as
 * text and resolved against the current folder, then looked up without regard to case. Bad names
 * raise Error with a code. ToWindows maps host paths back to the most specific drive. Prefix comes
 * from the environment.
 */
#include "platform/files/winpath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/error.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::winpath {
namespace {

namespace fs = std::filesystem;

class WinpathTest : public ::testing::Test {
 protected:
  // Builds a C: tree and links dosdevices/d: to a folder outside the prefix. The process's current
  // folder is saved because SetCurrentDirectory changes it.
  WinpathTest() : old_cwd_(fs::current_path()) {
    fs::create_directories(prefix_.drive_c() / "Program Files" / "Quorvane" / "Plugins");
    fs::create_directories(prefix_.prefix() / "dosdevices");
    fs::create_directories(prefix_.folder() / "elsewhere");
    fs::create_symlink(prefix_.folder() / "elsewhere", prefix_.prefix() / "dosdevices" / "d:");
  }
  ~WinpathTest() override { fs::current_path(old_cwd_); }

  fs::path C(const fs::path& rest) const { return prefix_.drive_c() / rest; }

  testing::ScratchPrefix prefix_;
  fs::path old_cwd_;
};

TEST_F(WinpathTest, DriveLettersMapThroughThePrefix) {
  struct Case {
    std::string windows;
    fs::path host;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Quorvane", C("Program Files/Quorvane")},
      {"c:/Program Files/Quorvane/Plugins", C("Program Files/Quorvane/Plugins")},
      {"C:\\", prefix_.drive_c()},
      {"Z:\\usr\\bin", "/usr/bin"},
      {"D:\\inside\\file.txt", prefix_.prefix() / "dosdevices/d:/inside/file.txt"},
      {"d:\\", prefix_.prefix() / "dosdevices/d:"},
  };
  for (const Case& c : cases) {
    // Both sides are normalised, so a trailing separator or a "." does not affect the comparison.
    EXPECT_EQ(ToHost(c.windows).lexically_normal(), c.host.lexically_normal()) << c.windows;
  }
  EXPECT_EQ(fs::weakly_canonical(ToHost("D:\\")),
            fs::weakly_canonical(prefix_.folder() / "elsewhere"));
}

// ".." removes a segment even when that folder does not exist, and cannot climb above the drive's
// root. "." and repeated separators are dropped, the drive letter is upper-cased, and a trailing
// separator is kept.
TEST_F(WinpathTest, DotSegmentsResolveAsTextBeforeMapping) {
  struct Case {
    std::string input;
    std::string normal;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Quorvane\\Plugins\\..\\Devices", "C:\\Program Files\\Quorvane\\Devices"},
      {"C:\\NoSuch\\..\\x", "C:\\x"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"c:/a/./b//c/", "C:\\a\\b\\c\\"},
      {"C:\\a\\b\\..\\", "C:\\a\\"},
      {"z:\\", "Z:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalize(c.input), c.normal) << c.input;
  EXPECT_EQ(ToHost("C:\\NoSuch\\..\\Program Files"), C("Program Files"));
}

// A leading "\" starts at the current drive's root. "C:Plugins" is relative to the current folder
// on C:, while "D:x", with no current folder set on D:, starts at D:'s root.
TEST_F(WinpathTest, RelativePathsStartAtTheCurrentFolder) {
  SetCurrentDirectory("C:\\Program Files\\Quorvane");
  EXPECT_EQ(CurrentDirectory(), "C:\\Program Files\\Quorvane");
  EXPECT_EQ(fs::current_path(), C("Program Files/Quorvane"));
  EXPECT_EQ(Normalize("Plugins\\x.dll"), "C:\\Program Files\\Quorvane\\Plugins\\x.dll");
  EXPECT_EQ(Normalize("..\\Other"), "C:\\Program Files\\Other");
  EXPECT_EQ(Normalize("\\windows"), "C:\\windows");
  EXPECT_EQ(Normalize("C:Plugins"), "C:\\Program Files\\Quorvane\\Plugins");
  EXPECT_EQ(Normalize("D:x"), "D:\\x");
}

// A blank path must raise kBadFileName rather than resolve to the current folder.
TEST_F(WinpathTest, AnEmptyOrBlankPathIsNeverTheCurrentFolder) {
  SetCurrentDirectory("C:\\Program Files\\Quorvane");
  for (const char* path : {"", " ", "   "}) {
    EXPECT_THROW(Normalize(path), Error) << '"' << path << '"';
    try {
      ToHost(path);
      ADD_FAILURE() << '"' << path << "\" mapped";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kBadFileName);
    }
  }
}

// Existing components match regardless of case, including "Ä" against "ä", and come back with
// their stored spelling. Components that do not exist yet keep the given case.
TEST_F(WinpathTest, LookupIgnoresCaseAndNewNamesKeepTheirs) {
  EXPECT_EQ(ToHost("C:\\PROGRAM FILES\\quorvane\\PLUGINS\\New.ini"),
            C("Program Files/Quorvane/Plugins/New.ini"));
  EXPECT_EQ(ToHost("C:\\program files\\NewDir\\Sub\\File.TXT"),
            C("Program Files/NewDir/Sub/File.TXT"));
  fs::create_directories(C("Ärger"));
  EXPECT_EQ(ToHost("C:\\äRGER"), C("Ärger"));
}

// With both spellings present, the exact one is chosen, so neither folder hides the other.
TEST_F(WinpathTest, AnExactNameWinsOverOneDifferingInCase) {
  fs::create_directories(C("data"));
  fs::create_directories(C("Data"));
  EXPECT_EQ(ToHost("C:\\data"), C("data"));
  EXPECT_EQ(ToHost("C:\\Data"), C("Data"));
}

// Every reserved character, a control byte, or a colon after the drive raises kBadFileName. With
// the second argument true, "*" and "?" pass in the last component only; "dir*" is still refused.
TEST_F(WinpathTest, NamesWindowsCannotHoldAreRefused) {
  const std::string bad[] = {"C:\\a<b", "C:\\a>b",     "C:\\a|b",   "C:\\a\"b",
                             "C:\\a?b", "C:\\dir*\\x", "C:\\a\x01", "C:\\a\\b:c"};
  for (const std::string& path : bad) {
    try {
      ToHost(path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kBadFileName) << path;
    }
  }
  EXPECT_THROW(ToHost("C:\\dir*\\x.txt", true), Error);
  EXPECT_EQ(ToHost("C:\\Program Files\\*.d?l", true), C("Program Files/*.d?l"));
}

TEST_F(WinpathTest, AnUnknownDriveIsAMissingPath) {
  try {
    ToHost("Q:\\x");
    ADD_FAILURE() << "Q: is not mapped";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kPathNotFound);
  }
}

// The trailing separator is dropped, the drive folder itself becomes "C:\", and host paths under
// no drive map under Z:.
TEST_F(WinpathTest, HostPathsMapBackToTheirDrive) {
  struct Case {
    fs::path host;
    std::string windows;
  };
  const Case cases[] = {
      {C("Program Files/Quorvane/Plugins"), "C:\\Program Files\\Quorvane\\Plugins"},
      {C("Program Files/Quorvane/Plugins/"), "C:\\Program Files\\Quorvane\\Plugins"},
      {C(""), "C:\\"},
      {prefix_.folder() / "elsewhere" / "deep", "D:\\deep"},
      {"/usr/bin", "Z:\\usr\\bin"},
      {"/", "Z:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToWindows(c.host), c.windows) << c.host;
}

// A drive whose folder lies inside another drive's folder wins for paths under it: E: within C:,
// and F: within D:'s target.
TEST_F(WinpathTest, ADriveInsideAnotherDrivesFolderWinsForItsPaths) {
  fs::create_directories(C("Shows/Gala"));
  fs::create_directories(prefix_.folder() / "elsewhere" / "deep" / "x");
  fs::create_symlink(C("Shows"), prefix_.prefix() / "dosdevices" / "e:");
  fs::create_symlink(prefix_.folder() / "elsewhere" / "deep",
                     prefix_.prefix() / "dosdevices" / "f:");
  EXPECT_EQ(ToWindows(C("Shows/Gala")), "E:\\Gala");
  EXPECT_EQ(ToWindows(C("Program Files")), "C:\\Program Files");
  EXPECT_EQ(ToWindows(prefix_.folder() / "elsewhere" / "deep" / "x"), "F:\\x");
  EXPECT_EQ(ToWindows(prefix_.folder() / "elsewhere" / "x"), "D:\\x");
}

TEST_F(WinpathTest, ATrailingSeparatorIsKept) {
  EXPECT_EQ(ToHost("C:\\Program Files\\").native().back(), '/');
  EXPECT_EQ(Normalize("C:\\Program Files/"), "C:\\Program Files\\");
}

// QORV_PREFIX is used when set; otherwise the prefix is ".qorv" inside HOME.
TEST(WinpathPrefixTest, IsQorvPrefixElseInTheHomeFolder) {
  testing::ScopedEnvironment environment;
  environment.Set("QORV_PREFIX", "/somewhere/prefix");
  environment.Set("HOME", "/home/tester");
  EXPECT_EQ(Prefix(), fs::path("/somewhere/prefix"));
  environment.Unset("QORV_PREFIX");
  EXPECT_EQ(Prefix(), fs::path("/home/tester/.qorv"));
}

}  // namespace
}  // namespace qorv::platform::winpath
