#pragma once

#include <string_view>

namespace qorv::platform::ui {

// Buttons and icons of a message box, added together as one style number.
enum MsgBoxStyle : int {
  kOkOnly = 0,
  kOkCancel = 1,
  kAbortRetryIgnore = 2,
  kYesNoCancel = 3,
  kYesNo = 4,
  kRetryCancel = 5,
  kCritical = 16,
  kQuestion = 32,
  kExclamation = 48,
  kInformation = 64,
};

enum MsgBoxResult : int {
  kOk = 1,
  kCancel = 2,
  kAbort = 3,
  kRetry = 4,
  kIgnore = 5,
  kYes = 6,
  kNo = 7
};

// Shows a modal message box through the Ui service and returns the button pressed.
int MsgBox(std::string_view prompt, int style, std::string_view title);

}  // namespace qorv::platform::ui
