#include "host/prefix/locale_compiler.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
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
  LocaleCompilerTest() { environment_.Set("XDG_CACHE_HOME", cache().string()); }

  fs::path cache() const { return work() / "cache"; }
  static std::string Name() { return child_locale::LocaleName(platform::codepage::AnsiCodePage()); }
  static fs::path InPrefix() { return child_locale::LocaleFolder() / Name(); }
  fs::path Cached() const { return fs::path(cache()) / "qorv-host" / "locale"; }
  // What the cache holds, whatever the C library's version is called.
  Tree CacheTree() const { return fs::exists(Cached()) ? TreeOf(Cached()) : Tree{}; }

  // A PATH that finds no localedef.
  void WithoutLocaledef() {
    fs::create_directories(work() / "empty-bin");
    environment_.Set("PATH", (work() / "empty-bin").string());
  }

  qorv::testing::ScopedEnvironment environment_;
};

TEST_F(LocaleCompilerTest, ALocaleCompiledOnceIsCopiedIntoTheNextPrefix) {
  ASSERT_TRUE(CompileChildLocale());
  const Tree compiled = TreeOf(InPrefix());
  ASSERT_TRUE(compiled.contains("LC_CTYPE"));
  fs::remove_all(child_locale::LocaleFolder());

  WithoutLocaledef();
  ASSERT_TRUE(CompileChildLocale()) << "taken from the cache, with no localedef to run";
  EXPECT_EQ(TreeOf(InPrefix()), compiled);
  EXPECT_EQ(TreeOf(child_locale::LocaleFolder()).size(), compiled.size() + 1)
      << "the locale's folder and nothing left beside it";
}

TEST_F(LocaleCompilerTest, HalfACompiledLocaleInTheCacheIsNeverTaken) {
  ASSERT_TRUE(CompileChildLocale());
  fs::remove_all(child_locale::LocaleFolder());
  const fs::path version = fs::directory_iterator(Cached())->path();
  fs::rename(version / Name(), version / (Name() + ".partial-1"));

  ASSERT_TRUE(CompileChildLocale());
  EXPECT_TRUE(fs::exists(InPrefix() / "LC_CTYPE"));
  EXPECT_TRUE(fs::exists(version / Name() / "LC_CTYPE")) << "compiled again into the cache";
}

TEST_F(LocaleCompilerTest, WithoutAUsableCacheTheLocaleIsCompiledIntoThePrefix) {
  std::ofstream(cache()) << "a file where the cache folder would be";
  ASSERT_TRUE(CompileChildLocale());
  EXPECT_TRUE(fs::exists(InPrefix() / "LC_CTYPE"));
  EXPECT_EQ(ReadHostFile(cache()), "a file where the cache folder would be");

  fs::remove_all(child_locale::LocaleFolder());
  WithoutLocaledef();
  EXPECT_FALSE(CompileChildLocale()) << "neither a cache nor localedef";
  EXPECT_FALSE(fs::exists(InPrefix()));
}

}  // namespace
}  // namespace qorv::host::testing
