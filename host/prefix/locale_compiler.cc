#include "host/prefix/locale_compiler.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes/child_locale.h"
#include "platform/text/codepage.h"

extern char** environ;

namespace qorv::host {
namespace {

namespace fs = std::filesystem;
namespace child_locale = platform::child_locale;

constexpr const char* kCharmapFolder = "/usr/share/i18n/charmaps";

bool HasCharmap(const std::string& charmap) {
  std::error_code ignored;
  return fs::exists(fs::path(kCharmapFolder) / (charmap + ".gz"), ignored) ||
         fs::exists(fs::path(kCharmapFolder) / charmap, ignored);
}

// Runs the program found on PATH with these arguments; true when it exits with 0.
bool RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool CompileChildLocale() {
  const int code_page = platform::codepage::AnsiCodePage();
  const std::string charmap = child_locale::CharmapName(code_page);
  const fs::path target = child_locale::LocaleFolder() / child_locale::LocaleName(code_page);
  if (!child_locale::NeedsCompiling(code_page) || fs::is_directory(target)) return true;
  if (!HasCharmap(charmap)) return false;
  fs::create_directories(target.parent_path());
  return RunProgram({"localedef", "-i", "de_DE", "-f", charmap, target.string()});
}

}  // namespace qorv::host
