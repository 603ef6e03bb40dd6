/*
 * Forwards the title, options and root to the installed backend's folder browser and returns its
 * answer as is.
 */
#include "platform/ui/folder_browser.h"

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {

std::optional<std::string> BrowseForFolder(const Form*, std::string_view title, int options,
                                           std::string_view root) {
  return CurrentBackend().BrowseForFolder(
      {.title = std::string(title), .options = options, .root = std::string(root)});
}

}  // namespace qorv::platform::ui
