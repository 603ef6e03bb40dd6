#pragma once

#include <string>
#include <string_view>

// Letter case of UTF-8 text, ignored the way Windows ignores it in names: every letter,
// not only ASCII ones.
namespace qorv::platform::textcase {

// The text with every letter in lower case; bytes that are not valid UTF-8 stay as they are.
std::string Fold(std::string_view utf8);

bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qorv::platform::textcase
