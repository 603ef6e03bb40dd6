#include "platform/files/plain_tree.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/files/tree_removal.h"
#include "platform/files/tree_walk.h"
#include "tests/platform/crafted_tree.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::plain_tree {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

constexpr uid_t kStranger = 4321;

// cap_setuid=ep: revision 2, effective; permitted CAP_SETUID (7).
std::string SetUidCapability() {
  const std::uint32_t words[] = {0x02000001, 1u << 7, 0, 0, 0};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// An access ACL granting the stranger everything: user::rw-, user:4321:rwx, group::r--,
// mask::rwx, other::r--.
std::string StrangerAcl() {
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  const std::uint32_t version = 2;
  const Entry entries[] = {
      {0x01, 6, ~0u}, {0x02, 7, kStranger}, {0x04, 4, ~0u}, {0x10, 7, ~0u}, {0x20, 4, ~0u}};
  return std::string(reinterpret_cast<const char*>(&version), sizeof version) +
         std::string(reinterpret_cast<const char*>(entries), sizeof entries);
}

void SetAttribute(const fs::path& path, const char* name, const std::string& value) {
  ASSERT_EQ(setxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << name;
}

// Every entry below the folder with its status and what else it carries.
struct Seen {
  struct stat status;
  ssize_t attribute_bytes;
  int flags;
};

// Every folder and file below a folder, as they are after the sweep.
class Lister : public tree_walk::Visitor {
 public:
  void EnterFolder(int folder) override { Note(folder, "folder " + std::to_string(seen.size())); }
  void VisitEntry(int folder, const std::string& name, const struct stat& status) override {
    if (!S_ISREG(status.st_mode)) {
      special.push_back(name);
      return;
    }
    const int file = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    Note(file, name);
    close(file);
  }

  std::map<std::string, Seen> seen;
  std::vector<std::string> special;

 private:
  void Note(int fd, const std::string& key) {
    Seen entry{};
    fstat(fd, &entry.status);
    entry.attribute_bytes = flistxattr(fd, nullptr, 0);
    ioctl(fd, FS_IOC_GETFLAGS, &entry.flags);
    seen[key] = entry;
  }
};

class PlainTreeTest : public ::testing::Test {
 protected:
  ~PlainTreeTest() override { tree_removal::RemoveTree(root_); }

  // Files below the root by their relative names, with their bytes.
  using Tree = std::map<std::string, std::string>;
  static constexpr const char* kFolder = "<folder>";

  void Plant(const Tree& files) const {
    for (const auto& [name, bytes] : files) ScratchPrefix::Write(root_ / name, bytes);
  }
  // Every entry below the root: a file with its bytes, a folder as kFolder.
  Tree Entries() const {
    Tree entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
      entries[fs::relative(entry.path(), root_).string()] =
          entry.is_directory() ? kFolder : ScratchPrefix::Read(entry.path());
    }
    return entries;
  }

  ScratchPrefix scratch_;
  fs::path root_ = scratch_.folder() / "staging";
};

TEST_F(PlainTreeTest, WhatStaysIsPlainFilesAndFoldersOfTheRunningUser) {
  ScratchPrefix::Write(root_ / "plugins/Evil.dll", "setuid");
  ASSERT_EQ(chown((root_ / "plugins/Evil.dll").c_str(), kStranger, kStranger), 0);
  fs::permissions(root_ / "plugins/Evil.dll",
                  fs::perms::all | fs::perms::set_uid | fs::perms::set_gid);
  ScratchPrefix::Write(root_ / "outplugins/Out.dll", "capable");
  SetAttribute(root_ / "outplugins/Out.dll", "security.capability", SetUidCapability());
  SetAttribute(root_ / "outplugins/Out.dll", "user.note", "noted");
  SetAttribute(root_ / "outplugins/Out.dll", "system.posix_acl_access", StrangerAcl());
  ScratchPrefix::Write(root_ / "ddfs/Spot.xml", "world-writable");
  ASSERT_EQ(chown((root_ / "ddfs").c_str(), kStranger, kStranger), 0);
  fs::permissions(root_ / "ddfs", fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(root_ / "ddfs/Spot.xml", fs::perms::all);
  SetAttribute(root_ / "ddfs", "system.posix_acl_default", StrangerAcl());
  ASSERT_EQ(mknod((root_ / "ddfs/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mkfifo((root_ / "ddfs/pipe").c_str(), 0666), 0);
  fs::create_symlink("/etc/passwd", root_ / "ddfs/passwd.xml");
  ScratchPrefix::Write(root_ / "etc/Quorvane.cfg", "immutable");
  ASSERT_TRUE(testing::SetFileFlags(root_ / "etc/Quorvane.cfg", FS_IMMUTABLE_FL));
  ScratchPrefix::Write(root_ / "images/a.png", "appended");
  ASSERT_TRUE(testing::SetFileFlags(root_ / "images", FS_APPEND_FL | FS_NODUMP_FL));
  ScratchPrefix::Write(root_ / "icons/Spot.png", "their group");
  ASSERT_EQ(chown((root_ / "icons/Spot.png").c_str(), geteuid(), kStranger), 0);
  ScratchPrefix::Write(root_ / "icons/Wash.png", "their owner");
  ASSERT_EQ(chown((root_ / "icons/Wash.png").c_str(), kStranger, getegid()), 0);
  ScratchPrefix::Write(root_ / "music/a.wav", "closed");
  fs::permissions(root_ / "music/a.wav", fs::perms::none);
  ASSERT_TRUE(testing::MakeFolderChain(root_ / "music", 2600, "deep"));

  EXPECT_TRUE(MakePlain(root_));

  Lister lister;
  ASSERT_TRUE(tree_walk::Walk(root_, lister));
  EXPECT_EQ(lister.special, std::vector<std::string>{});
  for (const auto& [name, seen] : lister.seen) {
    const mode_t mode = seen.status.st_mode;
    EXPECT_EQ(seen.status.st_uid, geteuid()) << name;
    EXPECT_EQ(seen.status.st_gid, getegid()) << name;
    EXPECT_EQ(mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH), 0u) << name;
    EXPECT_EQ(mode & (S_IRUSR | S_IWUSR), S_IRUSR | S_IWUSR) << name;
    EXPECT_EQ(seen.attribute_bytes, 0) << name;
    EXPECT_EQ(seen.flags & (FS_IMMUTABLE_FL | FS_APPEND_FL | FS_NODUMP_FL), 0) << name;
  }
  // The root, seven folders and the chain's 2,600; the nine files.
  EXPECT_EQ(lister.seen.size(), 1u + 7u + 2600u + 9u) << "every folder and file is still there";
  EXPECT_EQ(ScratchPrefix::Read(root_ / "plugins/Evil.dll"), "setuid");
  EXPECT_EQ(ScratchPrefix::Read(root_ / "etc/Quorvane.cfg"), "immutable");
  EXPECT_EQ(ScratchPrefix::Read(root_ / "music/a.wav"), "closed");
  EXPECT_EQ(testing::ChainLeaf(root_ / "music", 2600), "deep");
}

TEST_F(PlainTreeTest, HardLinkedFilesBecomeFilesOfTheirOwn) {
  ScratchPrefix::Write(root_ / "ddfs/Spot.xml", "shared");
  fs::create_hard_link(root_ / "ddfs/Spot.xml", root_ / "ddfs/Wash.xml");
  fs::create_directories(root_ / "icons");
  fs::create_hard_link(root_ / "ddfs/Spot.xml", root_ / "icons/spot.png");

  EXPECT_TRUE(MakePlain(root_));

  for (const char* file : {"ddfs/Spot.xml", "ddfs/Wash.xml", "icons/spot.png"}) {
    EXPECT_EQ(fs::hard_link_count(root_ / file), 1u) << file;
    EXPECT_EQ(ScratchPrefix::Read(root_ / file), "shared") << file;
  }
  ScratchPrefix::Write(root_ / "ddfs/Wash.xml", "changed");
  EXPECT_EQ(ScratchPrefix::Read(root_ / "ddfs/Spot.xml"), "shared");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "ddfs"), fs::directory_iterator()), 2);
}

// Windows holds "Icons" and "icons" as one folder: everything of both stands in one, and of
// two files whose names differ only in case, one stays.
TEST_F(PlainTreeTest, FoldersOfOneNameIgnoringCaseBecomeOne) {
  Plant({{"Icons/A.png", "a"},
         {"icons/b.png", "b"},
         {"ICONS/c.png", "c"},
         {"icons/C.PNG", "C"},
         {"Icons/Sub/x.png", "x"},
         {"icons/sub/y.png", "y"},
         {"icons/SUB/Deeper/z.png", "z"},
         {"ETC/Quorvane.cfg", "cfg"},
         {"etc/MIDIRemote.dat", "midi"}});

  EXPECT_TRUE(MakePlain(root_));

  EXPECT_EQ(Entries(), (Tree{{"ETC", kFolder},
                             {"ETC/MIDIRemote.dat", "midi"},
                             {"ETC/Quorvane.cfg", "cfg"},
                             {"ICONS", kFolder},
                             {"ICONS/A.png", "a"},
                             {"ICONS/Sub", kFolder},
                             {"ICONS/Sub/Deeper", kFolder},
                             {"ICONS/Sub/Deeper/z.png", "z"},
                             {"ICONS/Sub/x.png", "x"},
                             {"ICONS/Sub/y.png", "y"},
                             {"ICONS/b.png", "b"},
                             {"ICONS/c.png", "C"}}));
}

// A file and a folder of one name ignoring case cannot both stand: whichever twin folder
// holds the folder, and whatever files of that name come with it, the folder stays and
// everything else of both twins arrives.
TEST_F(PlainTreeTest, AFolderOutweighsAFileOfItsNameIgnoringCase) {
  Tree planted{{"DDFS/Spot.xml", "spot"}, {"DDFS/X.XML/inner.xml", "x folder"},
               {"DDFS/y.xml", "y file"},  {"ddfs/Wash.xml", "wash"},
               {"ddfs/x.xml", "x file"},  {"ddfs/Y.XML/inner.xml", "y folder"}};
  Tree expected{{"DDFS", kFolder},
                {"DDFS/Spot.xml", "spot"},
                {"DDFS/Wash.xml", "wash"},
                {"DDFS/X.XML", kFolder},
                {"DDFS/X.XML/inner.xml", "x folder"},
                {"DDFS/Y.XML", kFolder},
                {"DDFS/Y.XML/inner.xml", "y folder"}};
  // A twin holding a folder and a file of one name beside a file of it in the other: the
  // folder stays whichever of the two the folder lists first (several, as the file system
  // lists them in an order of its own).
  for (const std::string name : {"q", "r", "s", "t", "u", "v"}) {
    planted["DDFS/" + name + ".xml"] = "file";
    planted["ddfs/" + name + ".XmL"] = "second file";
    planted["ddfs/" + name + ".XML/inner.xml"] = "folder";
    expected["DDFS/" + name + ".XML"] = kFolder;
    expected["DDFS/" + name + ".XML/inner.xml"] = "folder";
  }
  Plant(planted);

  EXPECT_TRUE(MakePlain(root_));

  EXPECT_EQ(Entries(), expected);
}

// Names as unpackers leave them: bytes of the ANSI code page (a Windows tar, or unzip's
// rendering of the OEM code page) become the letters they stand for, at any depth; UTF-8
// names stay, and so does a name whose repair is taken already.
TEST_F(PlainTreeTest, NamesThatAreNotUtf8AreReadAsTheAnsiCodePage) {
  Plant({{"ddfs/Gr\xfcn.xml", "ansi"},
         {"ddfs/日本.xml", "utf-8"},
         {"music/B\xfchne \x80/Stra\xdf"
          "e/Ger\xe4t.wav",
          "nested"},
         {"icons/K\xf6nig.png", "twin in ANSI"},
         {"icons/König.png", "twin in UTF-8"},
         {"images/cut \xe6\x97.png", "cut sequence"}});

  EXPECT_TRUE(MakePlain(root_));

  EXPECT_EQ(Entries(), (Tree{{"ddfs", kFolder},
                             {"ddfs/Grün.xml", "ansi"},
                             {"ddfs/日本.xml", "utf-8"},
                             {"icons", kFolder},
                             {"icons/K\xf6nig.png", "twin in ANSI"},
                             {"icons/König.png", "twin in UTF-8"},
                             {"images", kFolder},
                             {"images/cut æ—.png", "cut sequence"},
                             {"music", kFolder},
                             {"music/Bühne €", kFolder},
                             {"music/Bühne €/Straße", kFolder},
                             {"music/Bühne €/Straße/Gerät.wav", "nested"}}));
}

// Decomposed names, as macOS writes them, become composed, as every other tool writes them;
// folders of one name once composed and ignoring case merge; a file whose composed name is
// taken stays as it is, like a twin in the ANSI code page.
TEST_F(PlainTreeTest, DecomposedNamesAreComposedAndTheirTwinsMerge) {
  Plant({{"stgimage/Gartenbu\u0308hne.png", "image"},
         {"music/Bu\u0308hne/a.wav", "a"},
         {"music/Bühne/b.wav", "b"},
         {"music/BU\u0308HNE/c.wav", "c"},
         {"ddfs/Gru\u0308n.xml", "decomposed twin"},
         {"ddfs/Grün.xml", "composed twin"}});

  EXPECT_TRUE(MakePlain(root_));

  EXPECT_EQ(Entries(), (Tree{{"ddfs", kFolder},
                             {"ddfs/Gru\u0308n.xml", "decomposed twin"},
                             {"ddfs/Grün.xml", "composed twin"},
                             {"music", kFolder},
                             {"music/BÜHNE", kFolder},
                             {"music/BÜHNE/a.wav", "a"},
                             {"music/BÜHNE/b.wav", "b"},
                             {"music/BÜHNE/c.wav", "c"},
                             {"stgimage", kFolder},
                             {"stgimage/Gartenbühne.png", "image"}}));
}

// A folder chain deeper than the descriptors the process may hold.
TEST_F(PlainTreeTest, NameRepairAtADepthBeyondTheDescriptors) {
  fs::path deepest = root_;
  for (int level = 0; level < 200; ++level) deepest /= "d";
  ScratchPrefix::Write(deepest / "Gr\xfcn.xml", "deep");
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit low = old_limit;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  MakePlain(root_);

  setrlimit(RLIMIT_NOFILE, &old_limit);
  EXPECT_EQ(ScratchPrefix::Read(deepest / "Grün.xml"), "deep");
}

}  // namespace
}  // namespace qorv::platform::plain_tree
