#include "archiver/support/app_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/winpath.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan {
namespace {

// One test: the folder is computed once per process, and setting it replaces it for good.
TEST(AppPathTest, IsTheLoadedLibrarysFolderUntilSet) {
  testing::ScratchPrefix prefix;
  std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(AppPath(), platform::winpath::ToWindows(binary.parent_path()));
  EXPECT_EQ(AppPath().substr(0, 3), "Z:\\");
  SetAppPath("C:\\Program Files\\Quorvane\\Plugins");
  EXPECT_EQ(AppPath(), "C:\\Program Files\\Quorvane\\Plugins");
}

}  // namespace
}  // namespace qorv::carrovan
