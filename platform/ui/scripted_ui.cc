/*
 * Answers boxes and dialogs from three queues filled ahead of time, oldest answer first. A request
 * with an empty queue falls back to the default button or to a cancel. Each request then goes
 * through Report, which passes a readable line to the sink when one is set and keeps the full
 * Record.
 */
#include "platform/ui/scripted_ui.h"

#include "platform/ui/msgbox.h"

namespace qorv::platform::ui {
namespace {

// The low three bits pick the button set and the icons sit above them: kYesNo + kQuestion is 36,
// and 36 & 7 gives 4, so the default is kYes.
constexpr int kButtonsMask = 7;

// The first button of each button set, which a box closed without a choice answers.
int DefaultButton(int style) {
  switch (style & kButtonsMask) {
    case kAbortRetryIgnore:
      return kAbort;
    case kYesNoCancel:
    case kYesNo:
      return kYes;
    case kRetryCancel:
      return kRetry;
    default:
      return kOk;
  }
}

std::string ResultName(int result) {
  switch (result) {
    case kOk:
      return "ok";
    case kCancel:
      return "cancel";
    case kAbort:
      return "abort";
    case kRetry:
      return "retry";
    case kIgnore:
      return "ignore";
    case kYes:
      return "yes";
    case kNo:
      return "no";
    default:
      // Results outside MsgBoxResult print as their number.
      return std::to_string(result);
  }
}

template <typename T>
std::optional<T> TakeFront(std::deque<T>& answers) {
  if (answers.empty()) return std::nullopt;
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

std::optional<std::string> TakePath(std::deque<std::optional<std::string>>& answers) {
  // An empty queue and a queued nullopt both give nullopt, which is a cancel.
  return TakeFront(answers).value_or(std::nullopt);
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// "msgbox <title> <text> -> <answer>" or "dialog <kind> <title> -> <answer>".
std::string ReportLine(const ScriptedUi::Record& record) {
  // Gives lines such as msgbox "Save" "Overwrite?" -> yes.
  const std::string shown = record.kind == "msgbox"
                                ? "msgbox " + Quoted(record.title) + " " + Quoted(record.text)
                                : "dialog " + record.kind + " " + Quoted(record.title);
  return shown + " -> " + record.answer;
}

}  // namespace

void ScriptedUi::QueueFileAnswer(std::optional<std::string> path) {
  file_answers_.push_back(std::move(path));
}

void ScriptedUi::QueueFolderAnswer(std::optional<std::string> path) {
  folder_answers_.push_back(std::move(path));
}

void ScriptedUi::QueueMessageBoxAnswer(int result) { message_box_answers_.push_back(result); }

int ScriptedUi::ShowMessageBox(const MessageBoxRequest& request) {
  const int result = TakeFront(message_box_answers_).value_or(DefaultButton(request.style));
  Report({.kind = "msgbox",
          .title = request.title,
          .text = request.prompt,
          .answer = ResultName(result),
          .style = request.style,
          .filter_index = 0,
          .init_dir = {}});
  return result;
}

std::optional<std::string> ScriptedUi::ShowFileDialog(const FileDialogRequest& request) {
  auto path = TakePath(file_answers_);
  Report({.kind = request.kind == FileDialogKind::kSave ? "save" : "open",
          .title = request.title,
          .text = request.file_name,
          .answer = path.value_or("cancel"),
          .style = request.flags,
          .filter_index = request.filter_index,
          .init_dir = request.init_dir});
  return path;
}

std::optional<std::string> ScriptedUi::BrowseForFolder(const FolderRequest& request) {
  auto path = TakePath(folder_answers_);
  Report({.kind = "folder",
          .title = request.title,
          .text = {},
          .answer = path.value_or("cancel"),
          .style = request.options,
          .init_dir = request.root});
  return path;
}

void ScriptedUi::Report(Record record) {
  // The sink sees the line before the record is stored.
  if (sink_) sink_(ReportLine(record));
  records_.push_back(std::move(record));
}

}  // namespace qorv::platform::ui
