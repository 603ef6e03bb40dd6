#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv::carrovan {

// One INI file, read and written through the platform's profile functions. It holds only
// the file name, so every read sees what any instance wrote before.
class clsIni {
 public:
  std::string filename() const { return filename_; }
  void set_filename(std::string_view filename) { filename_ = filename; }

  // The stored value cut to 1023 characters; `default_value` when file, section or key is
  // missing.
  std::string GetIni(std::string_view section, std::string_view key,
                     std::string_view default_value) const;

  // The names of the file's sections in its order; none when the file is missing.
  std::vector<std::string> SectionNames() const;

  // Stores the value; a failed write goes unreported.
  void SaveIni(std::string_view section, std::string_view key, std::string_view value) const;
  void SaveIni(std::string_view section, std::string_view key, int value) const;

 private:
  std::string filename_;
};

}  // namespace qorv::carrovan
