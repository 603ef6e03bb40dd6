#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/demo/temporary_folder.h"

namespace qorv::host::testing {

// A fresh prefix folder under a temporary folder, named by QORV_PREFIX during the test.
class PrefixTest : public ::testing::Test {
 protected:
  PrefixTest();
  ~PrefixTest() override;

  const std::filesystem::path& prefix() const { return prefix_; }
  const std::filesystem::path& work() const { return folder_.path(); }

 private:
  TemporaryFolder folder_;
  std::filesystem::path prefix_;
};

// The whole content of a host file.
std::string ReadHostFile(const std::filesystem::path& path);
std::string ReadWindowsFile(std::string_view windows_path);

// A value of an INI file by Windows path; "<missing>" when the key is not there.
std::string IniValue(std::string_view windows_file, std::string_view section, std::string_view key);

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built qorv-host with these arguments and standard input, in `work`; through
// `launcher` (a program and its arguments, such as prlimit's) when one is given.
ProgramRun RunQorvHost(const std::vector<std::string>& arguments, std::string_view input,
                       const std::filesystem::path& work,
                       const std::vector<std::string>& launcher = {});

// The built qorv-host, started with these arguments and standard input in `work`, its
// standard output on a pipe that the test reads while the program runs. With
// `output_blocked` the pipe starts full, so the program stops at its first flush.
class RunningQorvHost {
 public:
  RunningQorvHost(const std::vector<std::string>& arguments, std::string_view input,
                  const std::filesystem::path& work, bool output_blocked = false);
  // A program still running is killed.
  ~RunningQorvHost();
  RunningQorvHost(const RunningQorvHost&) = delete;
  RunningQorvHost& operator=(const RunningQorvHost&) = delete;

  // The next line of output, or "<none>" when none came within 20 seconds.
  std::string ReadLine();
  bool Running() const;
  pid_t pid() const { return pid_; }
  void Signal(int signal_number) const;
  // Waits for the end: the exit status, or 128 + the signal that ended the program; -1 for a
  // program that has not ended after a minute, which is then killed.
  int Wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

std::vector<std::string> Lines(const std::string& text);

// What TreeOf gives for a folder.
inline constexpr const char* kDirectory = "<folder>";

// Every file (its bytes) and folder (kDirectory) under a host folder, by relative path.
using Tree = std::map<std::string, std::string>;
Tree TreeOf(const std::filesystem::path& root);

// Runs a program of the machine (a bare name from /usr/bin or /bin, whatever the caller's PATH
// says) in the locale the prefix (QORV_PREFIX) gives that program, as the prefix's tools run;
// its exit status.
int RunTool(std::vector<std::string> words);

}  // namespace qorv::host::testing
