/*
 * Turns a Windows-style file dialog request into a desktop FileDialog setup and checks each answer
 * against the request. ChooseFile reruns the same dialog until the user cancels or gives an
 * acceptable name. A save answer whose name has no dot gets the extension chosen from the filter,
 * the selected type and default_ext. With kFileMustExist, an answer that names no existing file
 * shows a warning and loops.
 */
#include "platform/ui/desktop/file_chooser.h"

#include <algorithm>
#include <filesystem>

#include "platform/files/winpath.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/desktop/file_dialog.h"
#include "platform/ui/desktop/file_types.h"
#include "platform/ui/desktop/message_box.h"
#include "platform/ui/msgbox.h"

namespace qorv::platform::ui::desktop {
namespace {

namespace fs = std::filesystem;

std::string FileNameOf(const std::string& windows_path) {
  // With no backslash, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is the
  // name; C:\a\b.txt gives b.txt.
  return windows_path.substr(windows_path.find_last_of('\\') + 1);
}

bool HasExtension(const std::string& windows_path) {
  return FileNameOf(windows_path).find('.') != std::string::npos;
}

bool RefuseMissing(const std::string& file, const std::string& title) {
  if (fs::exists(winpath::ToHost(file))) return false;
  RunMessageBox({.prompt = FileNameOf(file) +
                           "\nDatei nicht gefunden.\nÜberprüfen Sie den Dateinamen, und versuchen "
                           "Sie es erneut.",
                 .title = title,
                 .style = kExclamation});
  return true;
}

// A proposed name with a folder starts the dialog in that folder.
FileDialogSetup SetupOf(const FileDialogRequest& request) {
  FileDialogSetup setup{.purpose = request.kind == FileDialogKind::kSave ? DialogPurpose::kSave
                                                                         : DialogPurpose::kOpen,
                        .title = request.title,
                        .prompt = {},
                        .folder = request.init_dir,
                        .file_name = request.file_name,
                        .types = FileTypes(request.filter),
                        .type_index = std::max(request.filter_index, 1) - 1};
  if (winpath::IsAbsolute(request.file_name)) {
    setup.folder = request.file_name.substr(0, request.file_name.find_last_of('\\') + 1);
    setup.file_name = FileNameOf(request.file_name);
  }
  return setup;
}

}  // namespace

std::optional<std::string> ChooseFile(const FileDialogRequest& request) {
  FileDialog dialog(SetupOf(request));
  while (std::optional<std::string> chosen = dialog.Run()) {
    // The dialog's 0-based type index goes back to the filter's numbering from 1 when the
    // extension is chosen.
    if (request.kind == FileDialogKind::kSave && !HasExtension(*chosen)) {
      *chosen += ExtensionToAdd(request.filter, dialog.type_index() + 1, request.default_ext);
    }
    if ((request.flags & kFileMustExist) && RefuseMissing(*chosen, dialog.label())) continue;
    return chosen;
  }
  return std::nullopt;
}

std::optional<std::string> ChooseFolder(const FolderRequest& request) {
  FileDialog dialog({.purpose = DialogPurpose::kFolder,
                     .title = "Ordner suchen",
                     .prompt = request.title,
                     .folder = request.root,
                     .file_name = {},
                     .types = {},
                     .type_index = 0});
  return dialog.Run();
}

}  // namespace qorv::platform::ui::desktop
