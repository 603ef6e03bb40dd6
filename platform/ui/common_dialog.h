#pragma once

#include <string>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {

// Flags of the common file dialog that the forms set.
constexpr int kFileMustExist = 0x1000;

// The common file dialog control: set its properties, then ShowSave or ShowOpen. The
// answer comes from the Ui service; on success file_name holds the chosen Windows path.
class CommonDialog {
 public:
  std::string dialog_title;
  std::string file_name;
  std::string default_ext;
  std::string filter;  // "Text|pattern|Text|pattern"
  int filter_index = 1;
  std::string init_dir;
  int flags = 0;
  // When true a cancelled dialog throws Error(kDialogCancelled); otherwise it returns
  // with file_name set to "".
  bool cancel_error = false;

  void ShowSave();
  void ShowOpen();

 private:
  void Show(FileDialogKind kind);
};

}  // namespace qorv::platform::ui
