#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::platform::ui {

class Form;

// The shell's folder browser: the chosen folder's file-system path, or nullopt when the
// user cancels. `options` 1 asks for file-system folders only.
std::optional<std::string> BrowseForFolder(const Form* owner, std::string_view title, int options,
                                           std::string_view root);

}  // namespace qorv::platform::ui
