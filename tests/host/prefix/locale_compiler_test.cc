/*
 * Tests that compiling the child locale goes through a per-user cache. A first compile runs
 * localedef and fills the cache, and later prefixes copy the locale from it without localedef. A
 * cache entry that is only partly written is never taken, and a cache that can't be used falls
 * back to compiling straight into the prefix. The fixture points XDG_CACHE_HOME into the work
 * folder so each test starts with an empty cache of its own. WithoutLocaledef swaps PATH so that
 * only the cache can supply the locale.
 */
#include "host/prefix/locale_compiler.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/processes/child_locale.h"
#include "platform/text/codepage.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
namespace child_locale = platform::child_locale;

class LocaleCompilerTest : public PrefixTest {
 protected:
  // Pointing XDG_CACHE_HOME into the work folder keeps every test's cache apart from the user's
  // and from other tests; the last test overrides it case by case.
  LocaleCompilerTest() { environment_.Set("XDG_CACHE_HOME", cache().string()); }

  fs::path cache() const { return work() / "cache"; }
  // Name and InPrefix follow the code page the platform reports rather than a fixed locale, so the
  // expectations hold whatever that code page is.
  static std::string Name() { return child_locale::LocaleName(platform::codepage::AnsiCodePage()); }
  static fs::path InPrefix() { return child_locale::LocaleFolder() / Name(); }
  // The cache root under the cache home; after one compile it holds a single version folder, which
  // holds one folder per locale name.
  fs::path Cached() const { return cache() / "qorv-host" / "locale"; }

  // A PATH that finds no localedef.
  void WithoutLocaledef() {
    // PATH must name an existing folder that holds nothing, so a lookup of localedef finds no
    // program.
    fs::create_directories(work() / "empty-bin");
    environment_.Set("PATH", (work() / "empty-bin").string());
  }

  // Kept as a member so the settings made in the constructor and by WithoutLocaledef last for the
  // whole test.
  qorv::testing::ScopedEnvironment environment_;
};

TEST_F(LocaleCompilerTest, ALocaleCompiledOnceIsCopiedIntoTheNextPrefix) {
  // PATH is untouched here, so this first compile runs localedef and fills the cache; its tree is
  // kept to compare against the copy.
  ASSERT_TRUE(CompileChildLocale());
  const Tree compiled = TreeOf(InPrefix());
  ASSERT_TRUE(compiled.contains("LC_CTYPE"));
  // With the prefix's locale folder gone, only the cache can bring it back on the second call.
  fs::remove_all(child_locale::LocaleFolder());

  WithoutLocaledef();
  ASSERT_TRUE(CompileChildLocale()) << "taken from the cache, with no localedef to run";
  EXPECT_EQ(TreeOf(InPrefix()), compiled);
  // The whole locale folder lists compiled's entries plus the locale's own folder, so any leftover
  // beside it, such as a temporary folder, would raise the count.
  EXPECT_EQ(TreeOf(child_locale::LocaleFolder()).size(), compiled.size() + 1)
      << "the locale's folder and nothing left beside it";
}

TEST_F(LocaleCompilerTest, HalfACompiledLocaleInTheCacheIsNeverTaken) {
  ASSERT_TRUE(CompileChildLocale());
  fs::remove_all(child_locale::LocaleFolder());
  // After a single compile the only entry under Cached() is the version folder.
  const fs::path version = fs::directory_iterator(Cached())->path();
  // A folder with the .partial-1 suffix looks like an unfinished write, so the next compile must
  // ignore it and compile anew into the cache.
  fs::rename(version / Name(), version / (Name() + ".partial-1"));

  ASSERT_TRUE(CompileChildLocale());
  EXPECT_TRUE(fs::exists(InPrefix() / "LC_CTYPE"));
  EXPECT_TRUE(fs::exists(version / Name() / "LC_CTYPE")) << "compiled again into the cache";
}

TEST_F(LocaleCompilerTest, WithoutAUsableCacheTheLocaleIsCompiledIntoThePrefix) {
  // A regular file where the cache folder would go makes creating that folder fail.
  std::ofstream(cache()) << "a file where the cache folder would be";
  ASSERT_TRUE(CompileChildLocale());
  EXPECT_TRUE(fs::exists(InPrefix() / "LC_CTYPE"));
  // The fallback compiles into the prefix without removing or rewriting the blocking file.
  EXPECT_EQ(ReadHostFile(cache()), "a file where the cache folder would be");

  fs::remove_all(child_locale::LocaleFolder());
  WithoutLocaledef();
  // With the cache blocked and localedef unreachable, the call reports failure and leaves no
  // partial locale folder in the prefix.
  EXPECT_FALSE(CompileChildLocale()) << "neither a cache nor localedef";
  EXPECT_FALSE(fs::exists(InPrefix()));
}

// The cache folder as XDG names it: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache; with neither, no cache at all.
TEST_F(LocaleCompilerTest, TheCacheIsWhereTheUsersCacheFolderIs) {
  struct Case {
    const char* name;
    std::optional<std::string> cache_home;
    bool home;
    // A nullopt here means no cache folder may appear in either place.
    std::optional<fs::path> cached_under;  // relative to the test's folder
  };
  const Case cases[] = {
      {"XDG_CACHE_HOME", (work() / "xdg").string(), true, "xdg"},
      {"a relative XDG_CACHE_HOME is ignored", "xdg", true, "home/.cache"},
      {"HOME alone", std::nullopt, true, "home/.cache"},
      {"neither", std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case clears the locale and both possible cache folders, so a cache left by an earlier
    // case can't count for this one.
    fs::remove_all(child_locale::LocaleFolder());
    fs::remove_all(work() / "home");
    fs::remove_all(work() / "xdg");
    // A fresh environment per case overrides the fixture's XDG_CACHE_HOME just for this case.
    qorv::testing::ScopedEnvironment environment;
    c.cache_home ? environment.Set("XDG_CACHE_HOME", *c.cache_home)
                 : environment.Unset("XDG_CACHE_HOME");
    c.home ? environment.Set("HOME", (work() / "home").string()) : environment.Unset("HOME");
    ASSERT_TRUE(CompileChildLocale());
    EXPECT_TRUE(fs::exists(InPrefix() / "LC_CTYPE"));
    for (const char* place : {"xdg", "home/.cache"}) {
      // Only the place named in cached_under may hold a cache; for the relative "xdg" case,
      // work()/xdg must stay absent and home/.cache must exist.
      const bool expected = c.cached_under && *c.cached_under == place;
      EXPECT_EQ(fs::exists(work() / place / "qorv-host" / "locale"), expected) << place;
    }
  }
}

}  // namespace
}  // namespace qorv::host::testing
