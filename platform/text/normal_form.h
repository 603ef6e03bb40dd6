#pragma once

#include <string>
#include <string_view>

// Unicode's two ways of writing an accented letter: composed ("ü" as one character, as
// Windows and Linux tools write names) and decomposed ("u" and a combining diaeresis, as
// macOS writes them). Names are kept composed, so one name never stands twice.
namespace qorv::platform::normal_form {

// The text in normalization form C; text that is not valid UTF-8 is returned unchanged.
std::string Composed(std::string_view utf8);

}  // namespace qorv::platform::normal_form
