/*
 * Hands the prompt, title and style to the installed backend and returns its answer.
 */
#include "platform/ui/msgbox.h"

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {

int MsgBox(std::string_view prompt, int style, std::string_view title) {
  return CurrentBackend().ShowMessageBox(
      {.prompt = std::string(prompt), .title = std::string(title), .style = style});
}

}  // namespace qorv::platform::ui
