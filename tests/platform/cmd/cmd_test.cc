/*
 * Runs the program built as QORV_CMD_EXE, linked into a scratch prefix as
 * C:\windows\system32\cmd.exe, in real processes, and checks the command lines it accepts: rmdir
 * with /S and /Q, move with an optional /Y, and a pipeline of two programs. Each test builds files
 * under the prefix's drive C, runs one line through Run and checks the exit status, the captured
 * error text and the files left behind. Links are removed or refused, never followed, a failure
 * leaves its sources in place and names what failed, and a line outside these forms starts
 * nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "tests/platform/descriptors.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::cmd {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

class CmdTest : public ::testing::Test {
 protected:
  // Puts the built program at the path of cmd.exe in the fresh prefix before each test.
  void SetUp() override { prefix_.Link("windows/system32/cmd.exe", QORV_CMD_EXE); }

  struct Result {
    int status;
    std::string output;
    std::string error;
  };

  // Runs "cmd.exe /c <command>" found the way the archiver's lines find it.
  static Result Run(const std::string& command) {
    // Standard input is the null stream; output and error each go to their own pipe.
    std::optional<process::Pipe> output = process::Pipe::Create();
    std::optional<process::Pipe> error = process::Pipe::Create();
    process::Process child = process::Process::Start(
        "cmd.exe /c " + command,
        {process::kNullStream, output->write_end.get(), error->write_end.get()});
    // The parent's copies of the write ends are closed, so each read reaches end of file once the
    // child and anything it started have closed theirs.
    output->write_end.Reset();
    error->write_end.Reset();
    std::string output_text = testing::ReadToEnd(output->read_end.get());
    std::string error_text = testing::ReadToEnd(error->read_end.get());
    // Wait gives the exit status after both streams are drained.
    return {child.Wait(), output_text, error_text};
  }

  // Maps a path on drive C to its folder in the prefix.
  fs::path C(const fs::path& path) const { return prefix_.drive_c() / path; }

  ScratchPrefix prefix_;
};

TEST_F(CmdTest, RmdirRemovesTheTreeButNotWhatLinksPointTo) {
  fs::path outside = prefix_.folder() / "outside";
  ScratchPrefix::Write(outside / "keep.txt", "keep");
  ScratchPrefix::Write(C("windows/temp/qorv_carrovan/etc/a.ini"), "a");
  ScratchPrefix::Write(C("windows/temp/qorv_carrovan/music/deep/b.mp3"), "b");
  // A folder link and a file link inside the tree point outside it; rmdir must remove the links
  // and leave their targets untouched.
  fs::create_directory_symlink(outside, C("windows/temp/qorv_carrovan/music/deep/out"));
  fs::create_symlink(outside / "keep.txt", C("windows/temp/qorv_carrovan/etc/link.txt"));

  Result result = Run(R"(rmdir /Q /S "C:\windows\temp\qorv_carrovan\")");

  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_FALSE(fs::exists(C("windows/temp/qorv_carrovan")));
  // Only the named folder goes, not its parent.
  EXPECT_TRUE(fs::exists(C("windows/temp")));
  EXPECT_EQ(ScratchPrefix::Read(outside / "keep.txt"), "keep");
}

TEST_F(CmdTest, RmdirOfALinkedFolderRemovesOnlyTheLink) {
  fs::path outside = prefix_.folder() / "outside";
  ScratchPrefix::Write(outside / "keep.txt", "keep");
  fs::create_directory_symlink(outside, C("staging"));
  EXPECT_EQ(Run(R"(rmdir /S /Q C:\staging\)").status, 0);
  // symlink_status looks at the link itself, so this checks that the link is gone rather than its
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("staging"))));
  EXPECT_EQ(ScratchPrefix::Read(outside / "keep.txt"), "keep");
}

// A trailing separator must not make the file system follow the link: without /S, rmdir of
// a link to a folder removes the link, as Windows' rmdir of a junction does.
TEST_F(CmdTest, RmdirWithoutTreeSwitchOfALinkWithATrailingSeparatorRemovesOnlyTheLink) {
  fs::path outside = prefix_.folder() / "outside";
  ScratchPrefix::Write(outside / "keep.txt", "keep");
  fs::create_directories(prefix_.folder() / "empty");
  fs::create_directory_symlink(outside, C("full"));
  fs::create_directory_symlink(prefix_.folder() / "empty", C("empty"));
  for (const char* command : {R"(rmdir "C:\full\")", R"(rmdir /Q "C:\empty\")"}) {
    const Result result = Run(command);
    EXPECT_EQ(result.status, 0) << command << ": " << result.error;
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("full"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("empty"))));
  EXPECT_EQ(ScratchPrefix::Read(outside / "keep.txt"), "keep");
  // The empty target folder survives as well.
  EXPECT_TRUE(fs::is_directory(prefix_.folder() / "empty"));
}

TEST_F(CmdTest, RmdirWithoutTreeSwitchRemovesOnlyAnEmptyFolder) {
  ScratchPrefix::Write(C("full/a.txt"), "a");
  fs::create_directories(C("empty"));
  EXPECT_NE(Run(R"(rmdir "C:\full")").status, 0);
  EXPECT_TRUE(fs::exists(C("full/a.txt")));
  // Names match without regard to letter case: C:\EMPTY removes the folder created as empty.
  EXPECT_EQ(Run(R"(rmdir C:\EMPTY)").status, 0);
  EXPECT_FALSE(fs::exists(C("empty")));
}

TEST_F(CmdTest, RmdirRefusesWhatItCannotDo) {
  ScratchPrefix::Write(C("a.txt"), "a");
  // Refused: a missing folder, the drive root, an unmapped drive, a file, an unknown switch and no
  // name at all; each must fail with an error text.
  for (const char* command :
       {R"(rmdir /Q /S "C:\missing")", R"(rmdir /Q /S "C:\")", R"(rmdir /Q /S Z:\)",
        R"(rmdir /Q /S "C:\a.txt")", R"(rmdir /Q /X "C:\windows")", "rmdir /S /Q"}) {
    Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_FALSE(result.error.empty()) << command;
  }
  EXPECT_TRUE(fs::exists(C("a.txt")));
  // The refused root removal left drive C intact.
  EXPECT_TRUE(fs::exists(C("windows/system32")));
}

TEST_F(CmdTest, MoveAllFilesTakesFilesWithoutDotButNoFolders) {
  ScratchPrefix::Write(C("staging/ddfs/Spot.xml"), "spot");
  ScratchPrefix::Write(C("staging/ddfs/README"), "readme");
  ScratchPrefix::Write(C("staging/ddfs/sub/inner.xml"), "inner");
  ScratchPrefix::Write(C("Program Files/Q/Devices/Other.xml"), "other");

  // *.* also takes README, which has no dot; the doubled separator and the .. in the destination
  // must resolve to Devices.
  Result result = Run(R"(move /Y "C:\staging\\ddfs\*.*" "C:\Program Files\Q\Plugins\..\Devices\")");

  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(ScratchPrefix::Read(C("Program Files/Q/Devices/Spot.xml")), "spot");
  EXPECT_EQ(ScratchPrefix::Read(C("Program Files/Q/Devices/README")), "readme");
  EXPECT_EQ(ScratchPrefix::Read(C("Program Files/Q/Devices/Other.xml")), "other");
  // Subfolders are neither moved nor copied.
  EXPECT_FALSE(fs::exists(C("Program Files/Q/Devices/sub")));
  EXPECT_TRUE(fs::exists(C("staging/ddfs/sub/inner.xml")));
  EXPECT_FALSE(fs::exists(C("staging/ddfs/Spot.xml")));
}

TEST_F(CmdTest, MoveReplacesAFileOfTheSameNameIgnoringCase) {
  ScratchPrefix::Write(C("staging/etc/Quorvane.cfg"), "new");
  ScratchPrefix::Write(C("host/QUORVANE.CFG"), "old");
  EXPECT_EQ(Run(R"(move /Y "C:\staging\etc\Quorvane.cfg" "C:\host\")").status, 0);
  // The existing file keeps its letter case and takes the new content.
  EXPECT_EQ(ScratchPrefix::Read(C("host/QUORVANE.CFG")), "new");
  // Exactly one entry, so no second file with the new case appeared.
  EXPECT_EQ(std::distance(fs::directory_iterator(C("host")), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(C("staging/etc/Quorvane.cfg")));
}

TEST_F(CmdTest, MoveRenamesASingleFile) {
  ScratchPrefix::Write(C("a/one.txt"), "one");
  ScratchPrefix::Write(C("b/two.txt"), "old");
  // /Y lets the move replace two.txt under the new name.
  EXPECT_EQ(Run(R"(move /Y C:\a\one.txt C:\b\two.txt)").status, 0);
  EXPECT_EQ(ScratchPrefix::Read(C("b/two.txt")), "one");
  EXPECT_FALSE(fs::exists(C("a/one.txt")));
}

TEST_F(CmdTest, MoveFailsWithoutLosingAnything) {
  ScratchPrefix::Write(C("staging/music/song.mp3"), "song");
  ScratchPrefix::Write(C("dest/file.txt"), "file");
  fs::create_directories(C("staging/empty"));
  // A missing destination folder, a file as destination for a pattern, an empty or absent
  // destination, a pattern matching nothing and a folder as source; each must fail with a message.
  for (const char* command : {
           R"(move /Y "C:\staging\music\*.*" "C:\missing\")",
           R"(move /Y "C:\staging\music\*.*" "C:\missing\music")",
           R"(move /Y "C:\staging\music\song.mp3" "C:\missing\song.mp3")",
           R"(move /Y "C:\staging\music\*.*" "C:\dest\file.txt")",
           R"(move /Y "C:\staging\music\*.*" "")",
           R"(move /Y "C:\staging\music\*.*")",
           R"(move /Y "C:\staging\empty\*.*" "C:\dest\")",
           R"(move /Y "C:\staging\music" "C:\dest\")",
       }) {
    Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_FALSE(result.error.empty()) << command;
  }
  EXPECT_EQ(ScratchPrefix::Read(C("staging/music/song.mp3")), "song");
  EXPECT_EQ(ScratchPrefix::Read(C("dest/file.txt")), "file");
  // No failing move created the missing folder.
  EXPECT_FALSE(fs::exists(C("missing")));
}

TEST_F(CmdTest, MoveNeverPlacesALinkNorWhatItPointsTo) {
  fs::path outside = prefix_.folder() / "outside";
  ScratchPrefix::Write(outside / "secret.txt", "secret");
  ScratchPrefix::Write(C("staging/ddfs/Spot.xml"), "spot");
  fs::create_symlink(outside / "secret.txt", C("staging/ddfs/file.xml"));
  fs::create_directory_symlink(outside, C("staging/ddfs/folder"));
  fs::create_directories(C("dest"));

  // The regular file moves, but each link is refused and named in the error.
  Result result = Run(R"(move /Y "C:\staging\ddfs\*.*" "C:\dest\")");

  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.error.find("file.xml"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("folder"), std::string::npos) << result.error;
  EXPECT_EQ(ScratchPrefix::Read(C("dest/Spot.xml")), "spot");
  // Only Spot.xml reached dest.
  EXPECT_EQ(std::distance(fs::directory_iterator(C("dest")), fs::directory_iterator()), 1);
  EXPECT_EQ(ScratchPrefix::Read(outside / "secret.txt"), "secret");
  // Moving the link alone to a new name is refused too, and no link appears there.
  EXPECT_NE(Run(R"(move /Y "C:\staging\ddfs\file.xml" "C:\dest\renamed.xml")").status, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(C("dest/renamed.xml"))));
}

TEST_F(CmdTest, MoveKeepsReadOnlyFilesAndWithoutReplaceSwitchEveryExistingFile) {
  struct Case {
    const char* command;
    const char* name;     // in staging and dest
    const char* message;  // "" when the move succeeds
    const char* content_after;
  };
  // A read-only destination is refused even with /Y and under another letter case, an existing
  // file is refused without /Y, and a new name moves.
  const Case cases[] = {
      {R"(move /Y "C:\staging\ro.txt" "C:\dest\")", "ro.txt", "access denied", "old read-only"},
      {R"(move /Y "C:\staging\ro.txt" "C:\dest\RO.TXT")", "ro.txt", "access denied",
       "old read-only"},
      {R"(move "C:\staging\plain.txt" "C:\dest\")", "plain.txt", "exists", "old plain"},
      {R"(move "C:\staging\new.txt" "C:\dest\")", "new.txt", "", "new"},
  };
  ScratchPrefix::Write(C("dest/ro.txt"), "old read-only");
  // owner_read alone leaves the file without write permission.
  fs::permissions(C("dest/ro.txt"), fs::perms::owner_read);
  ScratchPrefix::Write(C("dest/plain.txt"), "old plain");
  for (const Case& c : cases) {
    ScratchPrefix::Write(C("staging") / c.name, "new");
    Result result = Run(c.command);
    // An empty message marks the case where the move succeeds.
    const bool fails = *c.message != '\0';
    EXPECT_EQ(result.status != 0, fails) << c.command;
    // find of an empty message returns 0, so the success case passes this check.
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.command << result.error;
    EXPECT_EQ(ScratchPrefix::Read(C("dest") / c.name), c.content_after) << c.command;
    // A failed move leaves the source in staging; a successful one takes it away.
    EXPECT_EQ(fs::exists(C("staging") / c.name), fails) << c.command;
  }
}

TEST_F(CmdTest, MoveOfNamesDifferingOnlyInCaseKeepsTheSecondAndFails) {
  ScratchPrefix::Write(C("staging/ddfs/Spot.xml"), "first");
  ScratchPrefix::Write(C("staging/ddfs/SPOT.xml"), "second");
  fs::create_directories(C("dest"));

  Result result = Run(R"(move /Y "C:\staging\ddfs\*.*" "C:\dest\")");

  EXPECT_NE(result.status, 0);
  // Two names that differ only in case cannot both land in dest: one lands, the other stays, and
  // the error names the letter case.
  EXPECT_NE(result.error.find("letter case"), std::string::npos) << result.error;
  std::vector<std::string> kept;
  for (const fs::path& folder : {C("dest"), C("staging/ddfs")}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      kept.push_back(ScratchPrefix::Read(entry.path()));
    }
  }
  // Which file ends up where is not checked, so the contents of both folders are compared sorted.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(C("dest")), fs::directory_iterator()), 1);
}

TEST_F(CmdTest, MoveOfManyFilesFailsWhenAnyOneOfThemFails) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    ScratchPrefix::Write(C("staging") / name, name);
  }
  for (const char* blocked : {"b.txt", "d.txt"}) {
    ScratchPrefix::Write(C("dest") / blocked, "kept");
    fs::permissions(C("dest") / blocked, fs::perms::owner_read);
  }

  // *.txt takes all four files; b and d are blocked by read-only files in dest.
  Result result = Run(R"(move /Y "C:\staging\*.txt" "C:\dest\")");

  EXPECT_NE(result.status, 0);
  EXPECT_EQ(ScratchPrefix::Read(C("dest/a.txt")), "a.txt");
  EXPECT_EQ(ScratchPrefix::Read(C("dest/c.txt")), "c.txt");
  EXPECT_EQ(ScratchPrefix::Read(C("dest/b.txt")), "kept");
  // A blocked source stays in staging, and the others move despite the failures before and after
  // them.
  EXPECT_EQ(ScratchPrefix::Read(C("staging/d.txt")), "d.txt");
}

// A folder on another file system, as drive D:.
class OtherFileSystemDrive {
 public:
  // Uses /dev/shm when it exists: mkdtemp makes a unique folder there, linked as drive d: under
  // dosdevices; if a step fails, folder_ stays empty and DiffersFrom returns false.
  explicit OtherFileSystemDrive(const ScratchPrefix& prefix) {
    std::error_code error;
    if (!fs::is_directory("/dev/shm", error)) return;
    std::string pattern = "/dev/shm/qorv-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    fs::create_directories(prefix.prefix() / "dosdevices");
    fs::create_directory_symlink(folder_, prefix.prefix() / "dosdevices" / "d:");
  }
  // Removes the created folder with everything in it; errors are ignored.
  ~OtherFileSystemDrive() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // True only when the folder and path both exist and have different device numbers, that is, lie
  // on different file systems.
  bool DiffersFrom(const fs::path& path) const {
    struct stat here, there;
    return !folder_.empty() && stat(folder_.c_str(), &here) == 0 &&
           stat(path.c_str(), &there) == 0 && here.st_dev != there.st_dev;
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

TEST_F(CmdTest, MoveAcrossFileSystemsCopiesThenRemoves) {
  OtherFileSystemDrive drive(prefix_);
  // The move between file systems is what this test needs, so it is skipped without one.
  if (!drive.DiffersFrom(prefix_.drive_c())) GTEST_SKIP() << "no second file system";
  ScratchPrefix::Write(C("staging/music/song.mp3"), "song");
  ScratchPrefix::Write(drive.folder() / "Musik/song.mp3", "old");
  // The existing song.mp3 on D: is replaced.
  EXPECT_EQ(Run(R"(move /Y "C:\staging\music\*.*" "D:\Musik\")").status, 0);
  EXPECT_EQ(ScratchPrefix::Read(drive.folder() / "Musik/song.mp3"), "song");
  EXPECT_FALSE(fs::exists(C("staging/music/song.mp3")));

  ScratchPrefix::Write(prefix_.folder() / "outside/secret.wav", "secret");
  fs::create_symlink(prefix_.folder() / "outside/secret.wav", C("staging/music/link.wav"));
  // A link in the source is refused on this path too.
  EXPECT_NE(Run(R"(move /Y "C:\staging\music\*.*" "D:\Musik\")").status, 0);
  EXPECT_FALSE(fs::exists(drive.folder() / "Musik/link.wav")) << "no bytes copied through a link";
  EXPECT_EQ(
      std::distance(fs::directory_iterator(drive.folder() / "Musik"), fs::directory_iterator()), 1);
}

TEST_F(CmdTest, RmdirRefusesAnEmptyOrBlankName) {
  const fs::path current = prefix_.folder() / "current";
  ScratchPrefix::Write(current / "keep.txt", "keep");
  const fs::path old_current = fs::current_path();
  // The current folder becomes one that holds keep.txt, so a blank name read as the current folder
  // would remove it.
  fs::current_path(current);
  // An empty quoted name, a lone quote and a quoted run of spaces.
  for (const char* command : {R"(rmdir /Q /S "")", R"(rmdir /Q /S ")", R"(rmdir /Q /S "  ")"}) {
    Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_FALSE(result.error.empty()) << command;
  }
  // Restored before the check, so later tests run from the usual folder.
  fs::current_path(old_current);
  EXPECT_EQ(ScratchPrefix::Read(current / "keep.txt"), "keep");
}

// An archive can bring a folder without write permission; it goes with the rest.
TEST_F(CmdTest, RmdirEmptiesFoldersWithoutWritePermission) {
  ScratchPrefix::Write(C("staging/locked/inner/a.txt"), "a");
  ScratchPrefix::Write(C("staging/b.txt"), "b");
  // inner keeps read and search permission and locked keeps read only; rmdir must still empty and
  // remove both.
  fs::permissions(C("staging/locked/inner"), fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(C("staging/locked"), fs::perms::owner_read);
  Result result = Run(R"(rmdir /Q /S "C:\staging")");
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_FALSE(fs::exists(C("staging")));
}

TEST_F(CmdTest, PipelineWaitsForTheFirstProgramWhenTheSecondCannotStart) {
  const fs::path marker = prefix_.folder() / "first-ended";
  // The first program lets go of cmd.exe's error stream, so only cmd.exe's own wait can
  // keep it from outliving cmd.exe.
  Result result =
      Run("sh -c \"exec 2>&-; sleep 0.3; touch '" + marker.string() + "'\" | no-such-program");
  // no-such-program cannot start, so the line fails.
  EXPECT_NE(result.status, 0);
  EXPECT_TRUE(fs::exists(marker)) << "the first program ended before cmd.exe";
}

TEST_F(CmdTest, PipelineFeedsTheFirstProgramIntoTheSecond) {
  prefix_.Link("Program Files/GnuWin32/bin/cat.exe", "/usr/bin/cat");
  // The list mixes CR, LF, a tab and a control byte; tr -cd [:print:] deletes every character
  // outside the printable class, leaving the two paths joined.
  ScratchPrefix::Write(C("Projekt/Show.TrackList"), "C:\\Musik\\a.mp3\r\n\tC:\\b.mp3\x01\n");
  // The program path has a space and no quotes, and the line still runs cat.exe.
  Result result = Run(
      R"(C:\Program Files\GnuWin32\bin\cat.exe "C:\Projekt\Show.TrackList" | tr -cd [:print:])");
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "C:\\Musik\\a.mp3C:\\b.mp3");
}

TEST_F(CmdTest, PipelineStatusIsTheSecondProgramsStatus) {
  // The line's status is the second program's, false after cat failing and cat after false
  // succeeding, except that a first program that cannot start also fails the line.
  EXPECT_NE(Run("cat | false").status, 0);
  EXPECT_EQ(Run("false | cat").status, 0);
  EXPECT_NE(Run("no-such-program | cat").status, 0);
}

TEST_F(CmdTest, ALineThatBreaksOnWindowsBreaksHere) {
  prefix_.Link("Program Files/GnuWin32/bin/cat.exe", "/usr/bin/cat");
  ScratchPrefix::Write(C("Projekt/Show.TrackList"),
                       "a\x01"
                       "b");
  const std::string cat = R"("C:\Program Files\GnuWin32\bin\cat.exe")";
  // A line that begins with a quote loses its first and last quotes: the first line is left with
  // an unbalanced path and fails with status 1, an extra pair around the whole line restores it,
  // and the third line, with only the program's pair, keeps them.
  const struct {
    std::string command;
    int status;
  } cases[] = {
      {cat + R"( "C:\Projekt\Show.TrackList" | tr -cd [:print:])", 1},
      {"\"" + cat + R"( "C:\Projekt\Show.TrackList" | tr -cd [:print:]")", 0},
      {cat + R"( C:\Projekt\Show.TrackList | tr -cd [:print:])", 0},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.command);
    EXPECT_EQ(result.status, c.status) << c.command << "\n" << result.error;
    // Only a line that runs prints ab, with the control byte between a and b deleted.
    EXPECT_EQ(result.output, c.status == 0 ? "ab" : "") << c.command;
  }
}

TEST_F(CmdTest, MessagesNameWhatFailed) {
  ScratchPrefix::Write(C("a.txt"), "a");
  // Each message names the folder, program or whole line that failed, keeping the Windows
  // separators.
  const std::pair<std::string, std::string> cases[] = {
      {R"(rmdir /Q /S "C:\a.txt")", "rmdir: not a folder: C:\\a.txt\n"},
      {R"(rmdir /Q /S "C:\missing")", "rmdir: no such folder: C:\\missing\n"},
      {R"(rmdir /Q /S "Q:\x")", "path not found: rmdir /Q /S \"Q:\\x\"\n"},
      {"no-such-program | cat", "program not found: no-such-program\n"},
      {R"(cat | C:\nowhere\tr.exe -d x)", "program not found: C:\\nowhere\\tr.exe -d x\n"},
      {R"(C:\a.txt | cat)", "cannot start: C:\\a.txt\n"},
  };
  for (const auto& [command, message] : cases) {
    const Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_EQ(result.error, message) << command;
  }
}

// One command started through cmd.exe is one process group: whoever started it can end
// the interpreter and both sides of its pipeline at once.
TEST_F(CmdTest, PipelineSidesRunInTheInterpretersProcessGroup) {
  // The first side prints its own stat line, and the second cat passes it on.
  const Result result = Run("cat /proc/self/stat | cat");
  ASSERT_EQ(result.status, 0) << result.error;
  // pid (name) state ppid pgrp session tty_nr ...
  std::istringstream fields(result.output.substr(result.output.rfind(')') + 2));
  char state;
  pid_t parent, group, session;
  fields >> state >> parent >> group >> session;
  // The stat line begins with the pid of the first side.
  const pid_t side = std::stoi(result.output);
  EXPECT_EQ(group, parent) << "the group of cmd.exe, which started it";
  // cmd.exe leads its own session, so both the group and the session equal its pid.
  EXPECT_EQ(session, parent);
  // The side itself does not lead the group.
  EXPECT_NE(group, side);
  // The session differs from the test's own, so the pipeline is not in the test process's session.
  EXPECT_NE(session, getsid(0));
}

// A line cmd.exe does not understand is refused before anything of it runs.
TEST_F(CmdTest, LinesNotUnderstoodStartNothing) {
  const fs::path marker = prefix_.folder() / "started";
  const std::string touch = "touch \"" + marker.string() + "\"";
  // A trailing or leading pipe, three programs, a caret before a pipe or at the end, a redirection
  // and & chaining; touch would create the marker if anything ran.
  for (const std::string& command :
       {touch + " |", "| " + touch, touch + " | cat |", touch + " ^| cat", touch + "^",
        touch + " | cat ^", touch + " > log", touch + " & " + touch}) {
    const Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_FALSE(result.error.empty()) << command;
    // The marker shows whether touch ran at all.
    EXPECT_FALSE(fs::exists(marker)) << command;
  }
}

TEST_F(CmdTest, WhatIsNotUnderstoodFails) {
  // A command other than rmdir and move, a redirection after move, three programs and an empty
  // line.
  for (const char* command : {"dir C:\\", "move a b > log", "cat | cat | cat", ""}) {
    Result result = Run(command);
    EXPECT_NE(result.status, 0) << command;
    EXPECT_FALSE(result.error.empty()) << command;
  }
}

}  // namespace
}  // namespace qorv::platform::cmd
