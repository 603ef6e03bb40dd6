/*
 * Checks how a Windows command line or program name is resolved to a program file inside a scratch
 * prefix, and how Windows-style arguments are mapped to host paths. Each test creates empty files
 * under the prefix's drive_c or under a tools folder on PATH, then calls ResolveCommand,
 * FindProgram or MapArgument and compares the result. ResolveCommand gives back the program
 * together with the remaining arguments, already unquoted and mapped, or nullopt when no program
 * matches. FindProgram gives back the file alone, or nullopt.
 */
#include "platform/processes/program_search.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::process {
namespace {

namespace fs = std::filesystem;

class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = prefix_.folder() / "tools";
    fs::create_directories(tools_);
    // PATH starts with a missing folder and an empty entry, and the tests still find programs in
    // tools_, so the search has to pass over both.
    environment_.Set("PATH", "/nonexistent::" + tools_.string());
  }

  // An empty file is enough to count as a program; neither content nor a file mode is written.
  fs::path Program(const fs::path& path) const {
    testing::ScratchPrefix::Write(path, "");
    return path;
  }

  testing::ScratchPrefix prefix_;
  fs::path tools_;
  testing::ScopedEnvironment environment_;
};

TEST_F(ProgramSearchTest, SpacedPathIsTriedAtEachBlankShortestFirst) {
  fs::path zip = Program(prefix_.drive_c() / "Program Files/GnuWin32/bin/zip.exe");
  std::optional<Command> command =
      ResolveCommand(R"(C:\Program Files\GnuWin32\bin\zip.exe -r -9 "C:\a b.zip" etc)");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, zip);
  // The quoted argument comes back without its quotes, mapped into drive_c, with its blank kept.
  std::vector<std::string> expected{"-r", "-9", (prefix_.drive_c() / "a b.zip").string(), "etc"};
  EXPECT_EQ(command->arguments, expected);

  // With both files present, the split at the earliest blank that names a file wins: C:\Program
  // matches nothing, while C:\Program Files\GnuWin32 gains .exe and matches, even though the
  // longer zip.exe path also exists.
  fs::path shorter = Program(prefix_.drive_c() / "Program Files/GnuWin32.exe");
  command = ResolveCommand(R"(C:\Program Files\GnuWin32 \bin\zip.exe -r)");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, shorter);
  // \bin\zip.exe has no drive letter, so it is passed on exactly as written.
  EXPECT_EQ(command->arguments, (std::vector<std::string>{R"(\bin\zip.exe)", "-r"}));
}

TEST_F(ProgramSearchTest, QuotedProgramIsTakenWhole) {
  fs::path tool = Program(prefix_.drive_c() / "Program Files/x y/tool.exe");
  std::optional<Command> command = ResolveCommand(R"("C:\Program Files\x y\tool.exe" a)");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, tool);
  EXPECT_EQ(command->arguments, std::vector<std::string>{"a"});
}

TEST_F(ProgramSearchTest, BareNamesAreSearchedInSystemFolderThenPath) {
  fs::path in_system = Program(prefix_.drive_c() / "windows/system32/both.exe");
  Program(tools_ / "both.exe");
  fs::path plain = Program(tools_ / "plain");
  fs::path with_extension = Program(tools_ / "twice.exe");
  Program(tools_ / "twice");
  // both.exe exists in system32 and in tools_; system32 is searched first, the name matches in any
  // case, and .exe is added when it is missing.
  EXPECT_EQ(FindProgram("both"), in_system);
  EXPECT_EQ(FindProgram("BOTH.EXE"), in_system);
  EXPECT_EQ(FindProgram("plain"), plain);
  // When a name exists both with .exe and without it, the file with .exe is preferred.
  EXPECT_EQ(FindProgram("twice"), with_extension);
  EXPECT_EQ(FindProgram("missing"), std::nullopt);
}

TEST_F(ProgramSearchTest, BareNamesAreFoundBesideTheRunningProgram) {
  // /proc/self/exe gives the test binary's own path, whose folder is neither system32 nor any PATH
  // entry set in SetUp.
  fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(FindProgram(self.filename().string()), self);
}

TEST_F(ProgramSearchTest, PathsIgnoreCaseAndNeedARegularFile) {
  fs::path zip = Program(prefix_.drive_c() / "Program Files/GnuWin32/bin/zip.exe");
  fs::create_directories(prefix_.drive_c() / "folder.exe");
  // Each path component is matched without regard to case, and the last component also gains .exe.
  EXPECT_EQ(FindProgram(R"(c:\PROGRAM FILES\gnuwin32\BIN\Zip)"), zip);
  // A folder whose name looks like a program does not count; only a regular file does.
  EXPECT_EQ(FindProgram(R"(C:\folder.exe)"), std::nullopt);
  EXPECT_EQ(FindProgram(R"(C:\nothing\zip.exe)"), std::nullopt);
  EXPECT_EQ(ResolveCommand(R"(C:\nothing\zip.exe -r)"), std::nullopt);
}

TEST_F(ProgramSearchTest, AbsoluteWindowsArgumentsBecomeHostPaths) {
  // Only Data exists, so that component is matched regardless of case, while a part that does not
  // exist, such as a b.txt, is kept as written.
  fs::create_directories(prefix_.drive_c() / "Data");
  const std::pair<std::string, std::string> cases[] = {
      {R"(C:\data\a b.txt)", (prefix_.drive_c() / "Data/a b.txt").string()},
      {R"(C:\data\)", (prefix_.drive_c() / "Data").string() + "/"},
      {R"(Z:\usr\bin)", "/usr/bin"},
      {R"(C:\data\*.*)", (prefix_.drive_c() / "Data/*.*").string()},
      {R"(Q:\unknown)", R"(Q:\unknown)"},
      {R"(C:relative)", R"(C:relative)"},
      {R"(\\server\share)", R"(\\server\share)"},
      {"-r", "-r"},
      {"[:print:]", "[:print:]"},
  };
  // Z: maps to the host root, and a trailing backslash keeps a trailing slash; drives with no
  // mapping, drive-relative paths, UNC paths and text that is not a path pass through unchanged.
  for (const auto& [argument, mapped] : cases) EXPECT_EQ(MapArgument(argument), mapped) << argument;
}

}  // namespace
}  // namespace qorv::platform::process
