#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::platform::profile {

// The bytes of an INI file in a code page, searched and edited line by line the way the
// Windows profile functions do. Names are UTF-8 and compare ignoring case; of duplicate
// sections and keys the first counts; lines before the first section belong to none.
class IniDocument {
 public:
  IniDocument(std::string_view bytes, int code_page) : bytes_(bytes), code_page_(code_page) {}

  // The value's bytes: blanks around it trimmed and one pair of outer quotes removed.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // The file's bytes with the value stored: in place of the old value, else after the last
  // non-blank line of the section, else in a new section at the end. Every other line keeps
  // its bytes; the written line ends in CR LF.
  std::string With(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  struct Placement;
  Placement Locate(std::string_view section, std::string_view key) const;
  bool SameName(std::string_view stored, std::string_view wanted) const;
  std::string Encode(std::string_view utf8) const;

  std::string_view bytes_;
  int code_page_;
};

}  // namespace qorv::platform::profile
