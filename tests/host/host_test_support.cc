#include "tests/host/host_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/profile.h"
#include "platform/winpath.h"

extern char** environ;

namespace qorv::host::testing {

PrefixTest::PrefixTest() : folder_("qorv-host-test-"), prefix_(folder_.path() / "prefix") {
  setenv("QORV_PREFIX", prefix_.c_str(), 1);
}

PrefixTest::~PrefixTest() { unsetenv("QORV_PREFIX"); }

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ReadWindowsFile(std::string_view windows_path) {
  return ReadHostFile(platform::winpath::ToHost(windows_path));
}

std::string IniValue(std::string_view windows_file, std::string_view section,
                     std::string_view key) {
  return platform::profile::GetString(section, key, "<missing>", 1024, windows_file);
}

ProgramRun RunQorvHost(const std::vector<std::string>& arguments, std::string_view input,
                       const std::filesystem::path& work,
                       const std::vector<std::string>& launcher) {
  const std::filesystem::path in = work / "stdin.txt";
  const std::filesystem::path out = work / "stdout.txt";
  const std::filesystem::path err = work / "stderr.txt";
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words = launcher;
  words.push_back(QORV_HOST_PROGRAM);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadHostFile(out);
  run.err = ReadHostFile(err);
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

Tree TreeOf(const std::filesystem::path& root) {
  Tree tree;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    tree[relative] = entry.is_directory() ? kDirectory : ReadHostFile(entry.path());
  }
  return tree;
}

int RunTool(std::vector<std::string> words, const std::filesystem::path& prefix) {
  std::vector<std::string> environment{"LOCPATH=" + (prefix / "locale").string(),
                                       "LC_ALL=de_DE.CP1252", "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& entry : environment) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qorv::host::testing
