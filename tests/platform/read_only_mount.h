#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>

namespace qorv::testing {

// A folder made read-only by a bind mount of itself, which binds root too. The mount lives
// in a mount namespace of this test process's own, so nothing outside it ever sees it; it
// goes with the object.
class ReadOnlyBindMount {
 public:
  explicit ReadOnlyBindMount(std::filesystem::path folder) : folder_(std::move(folder)) {
    mounted_ =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyBindMount() { Release(); }
  ReadOnlyBindMount(const ReadOnlyBindMount&) = delete;
  ReadOnlyBindMount& operator=(const ReadOnlyBindMount&) = delete;

  bool mounted() const { return mounted_; }
  void Release() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace qorv::testing
