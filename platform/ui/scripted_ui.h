#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {

// A backend answered ahead of time, for tests and host scripts. A box or dialog with no
// queued answer is cancelled; a message box then gets its default (first) button. Every
// box and dialog shown is recorded and reported, as one line ending in the answer it got,
// to the sink.
class ScriptedUi : public UiBackend {
 public:
  struct Record {
    std::string kind;  // "msgbox", "save", "open", "folder"
    std::string title;
    std::string text;    // message box prompt, or the dialog's proposed file name
    std::string answer;  // "yes", "no", "ok", "cancel", ... or the chosen path
    int style = 0;       // message box style, file dialog flags or folder browser options
    int filter_index = 0;
    std::string init_dir;
  };

  // An answer is the chosen path, or nullopt to cancel.
  void QueueFileAnswer(std::optional<std::string> path);
  void QueueFolderAnswer(std::optional<std::string> path);
  void QueueMessageBoxAnswer(int result);

  // Receives one readable line per box or dialog shown.
  void set_sink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  const std::vector<Record>& records() const { return records_; }

  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> BrowseForFolder(const FolderRequest& request) override;

 private:
  void Report(Record record);

  std::deque<std::optional<std::string>> file_answers_;
  std::deque<std::optional<std::string>> folder_answers_;
  std::deque<int> message_box_answers_;
  std::vector<Record> records_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace qorv::platform::ui
