/*
 * Checks RemoveTree on trees built to resist deletion: a very deep chain, immutable and
 * append-only flags, a device and a FIFO, folders without permissions, and links that point out of
 * the tree. Each case builds its tree under a temp folder, removes it, and checks three things.
 * The root is gone, its parent remains, and a file outside the tree is untouched. Cases marked
 * as_owner run the removal in a forked child that has dropped to an unprivileged id.
 */
#include "platform/files/tree_removal.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/crafted_tree.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::tree_removal {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

// A tree as an archive can leave it, made at `root` (whose folder exists), with `outside`
// beside it to link to.
struct Tree {
  const char* name;
  void (*make)(const fs::path& root, const fs::path& outside);
  // Removed by an unprivileged user who owns the tree: root would pass over its modes. The
  // flags bind root too, so the other cases hold as any user.
  bool as_owner = false;
};

// Each entry runs as one instance of NothingIsLeftAndNothingOutsideIsTouched, named by its name
// field.
const Tree kTrees[] = {
    {"FolderChainTwoThousandSixHundredDeep",
     [](const fs::path& root, const fs::path&) {
       fs::create_directories(root);
       // 2600 nested folders, so a removal that follows the path one level per step must cope with
       // great depth.
       ASSERT_TRUE(testing::MakeFolderChain(root, 2600, "bottom"));
     }},
    {"ImmutableFile",
     [](const fs::path& root, const fs::path&) {
       ScratchPrefix::Write(root / "etc/locked.cfg", "locked");
       ASSERT_TRUE(testing::SetFileFlags(root / "etc/locked.cfg", FS_IMMUTABLE_FL));
     }},
    {"AppendOnlyFolder",
     [](const fs::path& root, const fs::path&) {
       ScratchPrefix::Write(root / "plugins/a.dll", "a");
       ASSERT_TRUE(testing::SetFileFlags(root / "plugins", FS_APPEND_FL));
     }},
    {"ImmutableFolderHoldingADeviceAndAPipe",
     [](const fs::path& root, const fs::path&) {
       fs::create_directories(root / "ddfs");
       ASSERT_EQ(mknod((root / "ddfs/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
       ASSERT_EQ(mkfifo((root / "ddfs/pipe").c_str(), 0666), 0);
       ASSERT_TRUE(testing::SetFileFlags(root / "ddfs", FS_IMMUTABLE_FL));
     }},
    {"FoldersWithoutPermissions",
     [](const fs::path& root, const fs::path&) {
       ScratchPrefix::Write(root / "music/closed/inner/a.wav", "a");
       // The inner folder is closed first, because once its parent has no permissions, it could no
       // longer be reached.
       fs::permissions(root / "music/closed/inner", fs::perms::none);
       fs::permissions(root / "music/closed", fs::perms::none);
       ScratchPrefix::Write(root / "music/read-only/b.wav", "b");
       // Without write permission, the read-only folder's entries cannot be unlinked until its
       // mode changes.
       fs::permissions(root / "music/read-only", fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"LinksOut",
     [](const fs::path& root, const fs::path& outside) {
       fs::create_directories(root / "icons");
       // Both links must be removed as links; the folder and the file they point to stay.
       fs::create_directory_symlink(outside, root / "icons/out");
       fs::create_symlink(outside / "keep.txt", root / "keep.txt");
     }},
    {"RootIsALinkToAFolderOutside",
     [](const fs::path& root, const fs::path& outside) {
       fs::create_directory_symlink(outside, root);
     }},
};

constexpr uid_t kUnprivileged = 65534;

// RemoveTree's answer when an unprivileged user, the owner of the scratch folder's
// contents, removes the path.
bool RemoveTreeAsOwner(const fs::path& scratch, const fs::path& path) {
  // lchown changes the links themselves, not their targets, so nothing outside the scratch folder
  // changes owner.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch)) {
    if (lchown(entry.path().c_str(), kUnprivileged, kUnprivileged) != 0) return false;
  }
  // The scratch folder itself is not in the iteration; others_exec lets the unprivileged child
  // pass through it.
  fs::permissions(scratch, fs::perms::owner_all | fs::perms::others_exec);
  // The fork keeps the test process privileged; only the child gives up its ids.
  const pid_t owner = fork();
  if (owner == 0) {
    // Groups are dropped before the uid, since a process that has left root can no longer change
    // them. Exit 2 marks a failed drop rather than a failed removal.
    if (setgroups(0, nullptr) != 0 || setresgid(kUnprivileged, kUnprivileged, kUnprivileged) != 0 ||
        setresuid(kUnprivileged, kUnprivileged, kUnprivileged) != 0) {
      _exit(2);
    }
    _exit(RemoveTree(path) ? 0 : 1);
  }
  int status = 0;
  // True only when the child exited normally with status 0, that is, when RemoveTree returned
  // true.
  return waitpid(owner, &status, 0) == owner && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TreeRemovalTest : public ::testing::TestWithParam<Tree> {
 protected:
  ScratchPrefix scratch_;
  fs::path root_ = scratch_.folder() / "temp/qorv_carrovan";
  fs::path outside_ = scratch_.folder() / "outside";
};

TEST_P(TreeRemovalTest, NothingIsLeftAndNothingOutsideIsTouched) {
  ScratchPrefix::Write(outside_ / "keep.txt", "keep");
  fs::create_directories(root_.parent_path());
  GetParam().make(root_, outside_);

  EXPECT_TRUE(GetParam().as_owner ? RemoveTreeAsOwner(scratch_.folder(), root_)
                                  : RemoveTree(root_));
  // symlink_status also sees a root that is itself a link, or that was left dangling.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_)));
  EXPECT_TRUE(fs::is_directory(root_.parent_path()));
  EXPECT_EQ(ScratchPrefix::Read(outside_ / "keep.txt"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Crafted, TreeRemovalTest, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<Tree>& info) {
                           return std::string(info.param.name);
                         });

// Something truly fixed in place (here the flag of the folder holding the tree, which is
// not the tree's own) is reported, and the rest goes all the same.
TEST(TreeRemovalReportTest, WhatCannotGoIsReportedAndTheRestGoes) {
  ScratchPrefix scratch;
  const fs::path temp = scratch.folder() / "temp";
  ScratchPrefix::Write(temp / "qorv_carrovan/ddfs/Spot.xml", "spot");
  // The flag sits on the folder holding the tree, so the tree's own entry cannot be unlinked even
  // though everything under it can.
  ASSERT_TRUE(testing::SetFileFlags(temp, FS_IMMUTABLE_FL));

  EXPECT_FALSE(RemoveTree(temp / "qorv_carrovan"));
  EXPECT_TRUE(fs::is_empty(temp / "qorv_carrovan"));

  int none = 0;
  const int fd = open(temp.c_str(), O_RDONLY | O_DIRECTORY);
  // Clearing every flag on temp makes the entry removable, so the second call succeeds.
  ioctl(fd, FS_IOC_SETFLAGS, &none);
  close(fd);
  EXPECT_TRUE(RemoveTree(temp / "qorv_carrovan"));
  EXPECT_FALSE(fs::exists(temp / "qorv_carrovan"));
}

TEST(TreeRemovalReportTest, AMissingPathCountsAsRemoved) {
  ScratchPrefix scratch;
  EXPECT_TRUE(RemoveTree(scratch.folder() / "missing"));
}

}  // namespace
}  // namespace qorv::platform::tree_removal
