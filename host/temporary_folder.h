#pragma once

#include <filesystem>
#include <string_view>

namespace qorv::host {

// A fresh folder under the system's temporary folder, removed with everything in it when
// this object goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view name_start = "qorv-");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qorv::host
