#include "tests/archiver/import/guarded_import.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>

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
  const ChecksumListing prefix_after = ListChecksums(prefix.prefix());
  for (const std::string& entry : ChangedEntries(prefix_before, prefix_after)) {
    if (!may_change.contains(entry) && !IsKeptAsItWas(entry, prefix_before, prefix_after)) {
      changed_elsewhere.insert(entry);
    }
  }
  EXPECT_EQ(changed_elsewhere, std::set<std::string>{});
  for (const std::string& file : placed) ExpectPlain(Placed(file), file);
  EXPECT_EQ(MessageLines(), messages);
}

// The backup of what the import replaced may appear: its lists, its folders, and files that
// are, byte for byte and with their permissions, what stood at their place before.
bool GuardedImportTest::IsKeptAsItWas(const std::string& entry, const ChecksumListing& before,
                                      const ChecksumListing& after) {
  static const std::string backups = "drive_c/Program Files/Quorvane/Plugins/Sicherung";
  if (entry != backups && !entry.starts_with(backups + "/")) return false;
  const fs::path inside = fs::path(entry).lexically_relative(backups);
  const auto found = after.find(entry);
  if (found == after.end()) return false;
  const std::string& now = found->second;
  auto part = inside.begin();
  if (++part == inside.end()) return true;  // the backups' folder or one backup's
  const std::string name = part->string();
  if (++part == inside.end()) {
    return name == "Inhalt.txt" || name == "Angelegt.txt" ||
           (name.size() == 1 && now.starts_with("<dir>"));
  }
  fs::path original = "drive_" + std::string(1, static_cast<char>(std::tolower(name[0])));
  for (; part != inside.end(); ++part) original /= *part;
  const auto was = before.find(original.string());
  return now.starts_with("<dir>") || (was != before.end() && was->second == now);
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
