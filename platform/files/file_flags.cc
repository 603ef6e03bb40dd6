/*
 * Clears the user-settable inode flags of an open file through the FS_IOC_GETFLAGS and
 * FS_IOC_SETFLAGS ioctls.
 */
#include "platform/files/file_flags.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace qorv::platform::file_flags {
namespace {

constexpr int kUserFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL |
                           FS_APPEND_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_JOURNAL_DATA_FL |
                           FS_NOTAIL_FL | FS_DIRSYNC_FL | FS_TOPDIR_FL | FS_NOCOW_FL |
                           FS_PROJINHERIT_FL;

}  // namespace

bool Clear(int fd) {
  int flags = 0;
  // ENOTTY or EOPNOTSUPP means the file system keeps no flags, so none is left.
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return errno == ENOTTY || errno == EOPNOTSUPP;
  // Nothing is written when no user flag is set.
  if ((flags & kUserFlags) == 0) return true;
  flags &= ~kUserFlags;
  return ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

}  // namespace qorv::platform::file_flags
