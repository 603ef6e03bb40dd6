#pragma once

#include <string>

namespace qorv::platform::ui::desktop {

// A caption as one component of a toolkit menu path: its slashes separate nothing and its
// ampersands mark no shortcut.
inline std::string MenuPathPart(const std::string& caption) {
  std::string part;
  for (char c : caption) {
    if (c == '/' || c == '\\' || c == '&') part += c == '&' ? '&' : '\\';
    part += c;
  }
  return part;
}

}  // namespace qorv::platform::ui::desktop
