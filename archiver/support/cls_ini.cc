/*
 * Reads and writes settings through the profile functions, always against the file name the object
 * holds.
 */
#include "archiver/support/cls_ini.h"

#include "platform/files/profile.h"

namespace qorv::carrovan {
namespace {

// Buffer size handed to each profile read.
constexpr std::size_t kBufferSize = 1024;

}  // namespace

std::string clsIni::GetIni(std::string_view section, std::string_view key,
                           std::string_view default_value) const {
  // When the key is missing, the profile call's default_value is returned.
  return platform::profile::GetString(section, key, default_value, kBufferSize, filename_);
}

std::vector<std::string> clsIni::SectionNames() const {
  return platform::profile::SectionNames(filename_);
}

void clsIni::SaveIni(std::string_view section, std::string_view key, std::string_view value) const {
  platform::profile::WriteString(section, key, value, filename_);
}

void clsIni::SaveIni(std::string_view section, std::string_view key, int value) const {
  // Integers are written as their decimal text, so 5 is stored as "5".
  SaveIni(section, key, std::to_string(value));
}

}  // namespace qorv::carrovan
