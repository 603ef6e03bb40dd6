/*
 * Passes the dialog's properties to the current Ui backend as one file dialog request. It then
 * turns the backend's answer into a new file_name, a thrown error or an empty file_name, depending
 * on cancel_error.
 */
#include "platform/ui/common_dialog.h"

#include "platform/error.h"
#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {

void CommonDialog::ShowSave() { Show(FileDialogKind::kSave); }

void CommonDialog::ShowOpen() { Show(FileDialogKind::kOpen); }

void CommonDialog::Show(FileDialogKind kind) {
  const auto answer = CurrentBackend().ShowFileDialog({.kind = kind,
                                                       .title = dialog_title,
                                                       .file_name = file_name,
                                                       .default_ext = default_ext,
                                                       .filter = filter,
                                                       .filter_index = filter_index,
                                                       .init_dir = init_dir,
                                                       .flags = flags});
  // A present answer is the chosen path; an empty optional means the user cancelled.
  if (answer) {
    file_name = *answer;
  } else if (cancel_error) {
    throw Error(kDialogCancelled, "Cancel was selected.");
  } else {
    file_name.clear();
  }
}

}  // namespace qorv::platform::ui
