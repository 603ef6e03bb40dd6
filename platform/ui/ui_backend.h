#pragma once

#include <optional>
#include <string>

namespace qorv::platform::ui {

struct MessageBoxRequest {
  std::string prompt;
  std::string title;
  int style = 0;  // MsgBoxStyle: buttons + icon
};

enum class FileDialogKind { kSave, kOpen };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::string title;
  std::string file_name;
  std::string default_ext;
  std::string filter;
  int filter_index = 1;
  std::string init_dir;
  int flags = 0;
};

struct FolderRequest {
  std::string title;
  int options = 0;
  std::string root;
};

// Where boxes and dialogs are shown. Form code never sees it: MsgBox, CommonDialog,
// BrowseForFolder and DoEvents go through the installed backend.
class UiBackend {
 public:
  virtual ~UiBackend() = default;
  // The MsgBoxResult of the button pressed.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // The chosen Windows path, or nullopt when cancelled.
  virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> BrowseForFolder(const FolderRequest& request) = 0;
  // The window events of one pass of DoEvents; a backend without windows has none.
  virtual void ServeWindowEvents() {}
};

// The installed backend; a ScriptedUi with no answers until one is set. The caller keeps
// ownership and must reset before destroying it.
UiBackend& CurrentBackend();
void SetBackend(UiBackend* backend);

}  // namespace qorv::platform::ui
