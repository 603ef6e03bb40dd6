#include "tests/archiver/import/guarded_import.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/processes/environ.h"
#include "tests/archiver/import/checksum_listing.h"

namespace qorv::carrovan {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

GuardedImportTest::GuardedImportTest() {
  // The temporary folder exists on every installation; only the staging folder in it is
  // the import's own.
  fs::create_directories(StagingFolder().parent_path());
  ScratchPrefix::Write(decoy / "secret.txt", "secret");
  ScratchPrefix::Write(decoy / "victim.stg", "[General]\r\nBackground=untouched\r\n");
  ScratchPrefix::Write(HostFolder() / "Devices/Other.xml", "this installation's");
  ScratchPrefix::Write(HostFolder() / "Quorvane.cfg", "this installation's");
  ScratchPrefix::Write(ProjectFolder() / "Gala.notes", "this installation's");
}

void GuardedImportTest::ImportAndExpect(const fs::path& archive,
                                        const std::vector<std::string>& placed,
                                        const std::vector<std::string>& messages) {
  const ChecksumListing prefix_before = ListChecksums(prefix.prefix());
  const ChecksumListing decoy_before = ListChecksums(decoy);

  Import(archive);

  EXPECT_EQ(ListChecksums(decoy), decoy_before);
  const std::set<std::string> may_change = MayChange(placed);
  std::set<std::string> changed_elsewhere;
  for (const std::string& entry : ChangedEntries(prefix_before, ListChecksums(prefix.prefix()))) {
    if (!may_change.contains(entry)) changed_elsewhere.insert(entry);
  }
  EXPECT_EQ(changed_elsewhere, std::set<std::string>{});
  for (const std::string& file : placed) ExpectPlain(Placed(file), file);
  EXPECT_EQ(MessageLines(), messages);
}

// As a file unpacked on NTFS: of the running user, no privilege, no attribute, no flag, a
// file of its own.
void GuardedImportTest::ExpectPlain(const fs::path& path, const std::string& name) {
  struct stat status;
  ASSERT_EQ(lstat(path.c_str(), &status), 0) << name;
  EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
  EXPECT_EQ(status.st_uid, geteuid()) << name;
  EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH), 0u) << name;
  EXPECT_EQ(status.st_nlink, 1u) << name;
  EXPECT_EQ(llistxattr(path.c_str(), nullptr, 0), 0) << name;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  int flags = 0;
  if (fd >= 0) ioctl(fd, FS_IOC_GETFLAGS, &flags);
  if (fd >= 0) close(fd);
  EXPECT_EQ(flags & (FS_IMMUTABLE_FL | FS_APPEND_FL | FS_NODUMP_FL), 0) << name;
}

fs::path GuardedImportTest::Placed(const std::string& file) const {
  if (file.starts_with(kDocuments)) {
    return SpecialFolder(platform::environ::kCsidlPersonal) / file.substr(kDocuments.size());
  }
  return prefix.drive_c() / file;
}

// The prefix's entries, relative to the prefix: the placed files and the folders above them.
std::set<std::string> GuardedImportTest::MayChange(const std::vector<std::string>& placed) const {
  std::set<std::string> entries;
  for (const std::string& file : placed) {
    for (fs::path path = fs::relative(Placed(file), prefix.prefix()); !path.empty();
         path = path.parent_path()) {
      entries.insert(path.string());
    }
  }
  return entries;
}

}  // namespace qorv::carrovan
