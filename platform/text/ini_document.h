#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::platform::profile {

// The bytes of an INI file in a code page, searched and edited line by line the way the
// Windows profile functions do. Names are UTF-8, compare ignoring letter case and
// count without their outer blanks; of duplicate sections and keys the first counts; lines
// before the first section belong to none. A file that starts with the UTF-8 byte order mark
// is UTF-8 whatever the code page, and keeps its mark.
class IniDocument {
 public:
  IniDocument(std::string_view bytes, int code_page);

  // The value in UTF-8: blanks around it trimmed and one pair of outer quotes removed.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // The names of the sections in UTF-8, in the order of the file, duplicates included.
  std::vector<std::string> SectionNames() const;

  // False for names and values that would read back as something else or split the line.
  static bool CanStore(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes with the value stored: in place of the old value, else after the last
  // non-blank line of the section, else in a new section at the end. Every other line keeps
  // its bytes; the written line ends in CR LF. REQUIRES: CanStore(section, key, value).
  std::string With(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  struct Placement;
  Placement Locate(std::string_view section, std::string_view key) const;
  bool SameName(std::string_view stored, std::string_view wanted) const;
  std::string Encode(std::string_view utf8) const;

  std::string_view mark_;   // the byte order mark, or nothing
  std::string_view bytes_;  // after the mark
  int code_page_;
};

}  // namespace qorv::platform::profile
