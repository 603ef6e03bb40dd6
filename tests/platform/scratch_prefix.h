#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace qorv::testing {

// A fresh prefix in its own temporary folder, made current through QORV_PREFIX for the
// life of the object and removed afterwards. Holds drive_c/windows/system32.
class ScratchPrefix {
 public:
  ScratchPrefix() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    prefix_ = folder_ / "prefix";
    std::filesystem::create_directories(drive_c() / "windows" / "system32");
    if (const char* old = getenv("QORV_PREFIX")) old_prefix_ = old;
    setenv("QORV_PREFIX", prefix_.c_str(), 1);
  }
  ~ScratchPrefix() {
    if (old_prefix_) {
      setenv("QORV_PREFIX", old_prefix_->c_str(), 1);
    } else {
      unsetenv("QORV_PREFIX");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchPrefix(const ScratchPrefix&) = delete;
  ScratchPrefix& operator=(const ScratchPrefix&) = delete;

  // The temporary folder; the prefix is inside it, so the rest of it lies outside C:.
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& prefix() const { return prefix_; }
  std::filesystem::path drive_c() const { return prefix_ / "drive_c"; }

  // A symbolic link at `path_in_c` (relative to drive_c) to `target`, folders made.
  std::filesystem::path Link(const std::filesystem::path& path_in_c,
                             const std::filesystem::path& target) const {
    std::filesystem::path link = drive_c() / path_in_c;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
    return link;
  }

  // A file with `content` at `path`, folders made.
  static void Write(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path prefix_;
  std::optional<std::string> old_prefix_;
};

}  // namespace qorv::testing
