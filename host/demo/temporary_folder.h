#pragma once

#include <filesystem>
#include <string_view>

namespace qorv::host {

// A fresh folder under the system's temporary folder, removed with everything in it when
// this object goes, unless it is kept.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view name_start = "qorv-");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Leaves the folder in place when this object goes.
  void Keep() { keep_ = true; }
  // Removes the folder now, as far as it can; safe to call from any thread.
  void Remove() const;

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

}  // namespace qorv::host
