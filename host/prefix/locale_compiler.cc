#include "host/prefix/locale_compiler.h"

#include <gnu/libc-version.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

bool Compile(const std::string& charmap, const fs::path& into) {
  return RunProgram({"localedef", "-i", "de_DE", "-f", charmap, into.string()});
}

// A folder beside `place` that no other process uses, for a copy to be renamed into place.
fs::path PartialBeside(const fs::path& place) {
  return place.parent_path() / (place.filename().string() + ".partial-" + std::to_string(getpid()));
}

// Puts a complete folder at `place` or nothing: made beside it, then renamed, so that a run
// beside this one never meets half of it. A folder already there (a parallel run's) stays.
bool MakeWhole(const fs::path& place, const std::function<bool(const fs::path&)>& make) {
  const fs::path partial = PartialBeside(place);
  std::error_code error;
  fs::remove_all(partial, error);
  if (make(partial)) fs::rename(partial, place, error);
  fs::remove_all(partial, error);
  return fs::is_directory(place, error);
}

// Where compiled locales are kept for the next prefix: compiling one costs a quarter of a
// second of processor time, copying it next to nothing. The C library's version is part of
// the place, since its localedef wrote the files. Empty when the user has no cache folder.
fs::path LocaleCache() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  fs::path root;
  if (cache != nullptr && *cache == '/') {
    root = cache;
  } else if (home != nullptr && *home == '/') {
    root = fs::path(home) / ".cache";
  } else {
    return {};
  }
  return root / "qorv-host" / "locale" / gnu_get_libc_version();
}

// The locale compiled into the user's cache, once; empty when the cache cannot hold it.
fs::path CachedLocale(const std::string& name, const std::string& charmap) {
  const fs::path cache = LocaleCache();
  if (cache.empty()) return {};
  const fs::path cached = cache / name;
  std::error_code error;
  if (fs::is_directory(cached, error)) return cached;
  fs::create_directories(cache, error);
  if (error) return {};
  const bool whole =
      MakeWhole(cached, [&](const fs::path& partial) { return Compile(charmap, partial); });
  return whole ? cached : fs::path();
}

bool CopyFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks, error);
  return !error;
}

}  // namespace

bool CompileChildLocale() {
  const int code_page = platform::codepage::AnsiCodePage();
  const std::string charmap = child_locale::CharmapName(code_page);
  const std::string name = child_locale::LocaleName(code_page);
  const fs::path target = child_locale::LocaleFolder() / name;
  if (!child_locale::NeedsCompiling(code_page) || fs::is_directory(target)) return true;
  if (!HasCharmap(charmap)) return false;
  fs::create_directories(target.parent_path());
  const fs::path cached = CachedLocale(name, charmap);
  if (!cached.empty() &&
      MakeWhole(target, [&](const fs::path& partial) { return CopyFolder(cached, partial); })) {
    return true;
  }
  return Compile(charmap, target);
}

}  // namespace qorv::host
