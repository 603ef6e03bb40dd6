/*
 * Tests RunAndCapture, which runs a Windows command line and returns the text it captured from
 * standard output, standard error or both. SetUp links a test child program and cat into the
 * scratch prefix's Program Files. The child takes commands such as exit, stderr, bytes and
 * grandchild. The tests check argument validation, start failures, large output, UTF-8 split
 * across reads, the choice of stream, decoding by code page, output held by a grandchild, and the
 * exit status. They also check that no descriptors stay open.
 */
#include "archiver/support/mod_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "tests/platform/descriptors.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

constexpr const char* kChild = R"(C:\Program Files\Test Tools\child.exe)";

class RunAndCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.Link("Program Files/Test Tools/child.exe", QORV_TEST_CHILD);
    prefix_.Link("Program Files/GnuWin32/bin/cat.exe", "/usr/bin/cat");
  }
  // Builds a command line for the child; its path contains spaces and is not quoted.
  static std::string Child(const std::string& arguments) {
    return std::string(kChild) + " " + arguments;
  }

  ScratchPrefix prefix_;
  testing::ScopedEnvironment environment_;
};

TEST_F(RunAndCaptureTest, NeitherStreamIsAnInvalidArgument) {
  try {
    // With both capture flags false, RunAndCapture throws instead of running the child.
    RunAndCapture(Child("exit 0"), false, false, true);
    FAIL() << "no error raised";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kInvalidArgument);
  }
}

TEST_F(RunAndCaptureTest, ProgramThatCannotStartGivesTheFailureTextAndLeavesNothingOpen) {
  // Three ways to fail: a program missing from the prefix, a quoted path into a missing folder,
  // and a bare name found nowhere. Each returns the fixed failure text, sets status to kNotStarted
  // and leaves the count of open descriptors as it was.
  for (const char* line : {R"(C:\Program Files\GnuWin32\bin\bsdtar.exe -xf "C:\a.tar.bz2")",
                           R"("C:\nowhere\zip.exe" -r)", "no-such-program-anywhere"}) {
    std::size_t before = testing::OpenDescriptorCount();
    int status = 0;
    EXPECT_EQ(RunAndCapture(line, true, false, true, &status),
              "Failed to create process, check the path of the command line.");
    EXPECT_EQ(status, kNotStarted);
    EXPECT_EQ(testing::OpenDescriptorCount(), before);
  }
}

TEST_F(RunAndCaptureTest, LargeOutputComesBackWholeAndInOrder) {
  std::string content;
  // Lines are added until the text passes 100 KiB, and each line records its own offset, so a
  // dropped or reordered chunk changes the text.
  for (int line = 0; content.size() < 100 * 1024; ++line) {
    content += "line " + std::to_string(line) + " at " + std::to_string(content.size()) + "\n";
  }
  ScratchPrefix::Write(prefix_.drive_c() / "Data" / "big list.txt", content);
  std::size_t before = testing::OpenDescriptorCount();
  std::string output = RunAndCapture(
      R"(C:\Program Files\GnuWin32\bin\cat.exe "C:\Data\big list.txt")", true, false, true);
  EXPECT_EQ(output.size(), content.size());
  EXPECT_TRUE(output == content);
  EXPECT_EQ(testing::OpenDescriptorCount(), before);
}

TEST_F(RunAndCaptureTest, OnlyTheRequestedStreamsAreCaptured) {
  // The child writes out to stdout and problem to stderr, and each flag picks one stream. With
  // both, the order of the two pieces is not fixed, so only the length and the presence of each
  // piece are checked.
  EXPECT_EQ(RunAndCapture(Child("stderr problem"), true, false, true), "out");
  EXPECT_EQ(RunAndCapture(Child("stderr problem"), false, true, true), "problem");
  std::string both = RunAndCapture(Child("stderr problem"), true, true, true);
  EXPECT_EQ(both.size(), std::string("outproblem").size());
  EXPECT_NE(both.find("out"), std::string::npos);
  EXPECT_NE(both.find("problem"), std::string::npos);
}

TEST_F(RunAndCaptureTest, BytesAreDecodedFromTheChosenCodePage) {
  // The fourth argument picks the code page: true decodes with QORV_OEMCP (850), false with
  // QORV_ACP (1252). Each set of bytes decodes to the same three characters under its own page.
  environment_.Set("QORV_OEMCP", "850");
  environment_.Set("QORV_ACP", "1252");
  EXPECT_EQ(RunAndCapture(Child("bytes 81 84 e1"), true, false, true), "üäß");
  EXPECT_EQ(RunAndCapture(Child("bytes fc e4 df"), true, false, false), "üäß");
}

TEST_F(RunAndCaptureTest, Utf8CharacterAcrossAReadBoundaryStaysWhole) {
  environment_.Set("QORV_OEMCP", "65001");
  // Under code page 65001, if output is read in 1024-byte pieces, ü sits at bytes 1023–1024 and ß
  // at bytes 2047–2048, so a boundary splits each of them.
  std::string content = std::string(1023, 'a') + "ü" + std::string(1022, 'b') + "ß";
  ScratchPrefix::Write(prefix_.drive_c() / "utf8.txt", content);
  EXPECT_EQ(
      RunAndCapture(R"(C:\Program Files\GnuWin32\bin\cat.exe C:\utf8.txt)", true, false, true),
      content);
}

TEST_F(RunAndCaptureTest, WaitsForAGrandchildHoldingTheOutput) {
  // The result includes text written late by a grandchild that holds the output.
  EXPECT_EQ(RunAndCapture(Child("grandchild late"), true, false, true), "late");
}

TEST_F(RunAndCaptureTest, ExitStatusIsHandedBackWithoutChangingTheText) {
  // These commands print nothing, so the text stays empty while status gets the exit code; the
  // bare false command also runs and reports 1.
  const std::pair<std::string, int> cases[] = {
      {Child("exit 0"), 0}, {Child("exit 1"), 1}, {Child("exit 42"), 42}, {"false", 1}};
  for (const auto& [line, expected] : cases) {
    int status = kNotStarted;
    EXPECT_EQ(RunAndCapture(line, true, false, true, &status), "") << line;
    EXPECT_EQ(status, expected) << line;
  }
}

}  // namespace
}  // namespace qorv::carrovan
