#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Private-profile (INI) files, read and written the way Windows does it, in the ANSI
// code page. File names are Windows paths.
namespace qorv::platform::profile {

// The value of `key` in `section`, or `default_value` when the file, section or key is
// missing; a key present with an empty value gives "". Cut to buffer_size - 1 characters.
std::string GetString(std::string_view section, std::string_view key,
                      std::string_view default_value, std::size_t buffer_size,
                      std::string_view file);

// The names of the file's sections in its order (none when the file is missing).
std::vector<std::string> SectionNames(std::string_view file);

// Replaces the value in place or appends the key at the end of its section, creating the
// section and the file (not a missing folder); every other line stays as it was. False
// when the file cannot be written.
bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file);

}  // namespace qorv::platform::profile
