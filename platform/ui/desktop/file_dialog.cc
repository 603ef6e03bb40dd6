/*
 * Builds a modal file or folder chooser whose rows depend on the setup's purpose, and runs its own
 * wait loop while the window is shown. Navigation goes through GoTo, which moves only to existing
 * folders and then relists folder_. entries_ mirrors the browser's lines so that Chosen can map
 * the selected line back to a name. Picked, Accept and the cancel paths all end in Answer, which
 * stores the result and hides the window. Every file system access first converts the Windows path
 * to a host path.
 */
#include "platform/ui/desktop/file_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files/winpath.h"
#include "platform/text/textcase.h"
#include "platform/ui/desktop/menu_text.h"
#include "platform/ui/desktop/placement.h"

namespace qorv::platform::ui::desktop {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kPadding = 10;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 8;
constexpr int kLabelWidth = 90;
constexpr int kButtonWidth = 90;
constexpr int kListHeight = 220;
constexpr int kPromptHeight = 20;
// A dialog closed from inside a nested loop leaves no event to wake this one.
constexpr double kModalWaitSeconds = 0.1;

// A root is stored as drive letter, colon and backslash, so three characters or fewer means there
// is no folder above it.
bool IsDriveRoot(const std::string& folder) { return folder.size() <= 3; }

std::string ParentOf(const std::string& folder) {
  const size_t slash = folder.find_last_of('\\');
  if (slash == std::string::npos || slash <= 2) return folder.substr(0, 3);
  return folder.substr(0, slash);
}

std::string Inside(const std::string& folder, const std::string& name) {
  return folder.ends_with('\\') ? folder + name : folder + "\\" + name;
}

// The host path of a Windows path the user typed or the caller gave, nullopt when it
// names none.
std::optional<fs::path> HostPath(const std::string& windows_path) {
  try {
    // Relative text is refused here, and any std::exception from the conversion also gives nullopt
    // instead of escaping.
    if (!winpath::IsAbsolute(windows_path)) return std::nullopt;
    return winpath::ToHost(windows_path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The folder in Windows form as the file system spells it, nullopt when it is none.
std::optional<std::string> ExistingFolder(const std::string& windows_path) {
  const std::optional<fs::path> host = HostPath(windows_path);
  std::error_code error;
  if (!host || !fs::is_directory(*host, error)) return std::nullopt;
  std::string folder = winpath::ToWindows(*host);
  // The trailing backslash is dropped except on a drive root, so folder_ has a single spelling for
  // Inside and ParentOf.
  if (folder.size() > 3 && folder.ends_with('\\')) folder.pop_back();
  return folder;
}

// What Windows calls its dialog when the caller names it nothing.
const char* DefaultTitle(DialogPurpose purpose) {
  return purpose == DialogPurpose::kSave ? "Speichern unter" : "Öffnen";
}

Fl_Button* Button(int x, int y, const char* caption) {
  return new Fl_Button(x, y, kButtonWidth, kRowHeight, caption);
}

// Turns a FileDialog member function into a plain toolkit callback, with the dialog passed as the
// user data pointer.
template <auto kAction>
void Call(Fl_Widget*, void* dialog) {
  (static_cast<FileDialog*>(dialog)->*kAction)();
}

}  // namespace

// The height starts at 1 and is set by size() once the rows are stacked, because it depends on the
// prompt and on which row set is added.
FileDialog::FileDialog(const FileDialogSetup& setup) : Fl_Double_Window(kWidth, 1), setup_(setup) {
  copy_label(setup_.title.empty() ? DefaultTitle(setup_.purpose) : setup_.title.c_str());
  int top = kPadding;
  if (!setup_.prompt.empty()) {
    auto* prompt = new Fl_Box(kPadding, top, kWidth - 2 * kPadding, kPromptHeight);
    prompt->copy_label(setup_.prompt.c_str());
    prompt->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    top += kPromptHeight + kRowGap;
  }
  top = AddFolderRow(top);
  list_ = new Fl_Hold_Browser(kPadding, top, kWidth - 2 * kPadding, kListHeight);
  list_->callback(Call<&FileDialog::Picked>, this);
  top += kListHeight + kPadding;
  if (setup_.purpose == DialogPurpose::kFolder) {
    AddFolderButtons(top);
    top += kRowHeight + kPadding;
  } else {
    AddFileRows(top);
    top += 2 * kRowHeight + kRowGap + kPadding;
  }
  end();
  size(kWidth, top);
  // Closing the window from its title bar answers nullopt, the same as Abbrechen.
  callback([](Fl_Widget* window, void*) { static_cast<FileDialog*>(window)->Answer({}); });
  GoTo(ExistingFolder(setup_.folder).value_or("C:\\"));
}

int FileDialog::AddFolderRow(int top) {
  const char* caption = setup_.purpose == DialogPurpose::kSave ? "Speichern in:" : "Suchen in:";
  const int field_left = kPadding + kLabelWidth;
  folder_field_ = new Fl_Input(field_left, top, kWidth - field_left - 2 * kPadding - kButtonWidth,
                               kRowHeight, caption);
  folder_field_->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
  folder_field_->callback(
      [](Fl_Widget* field, void* dialog) {
        static_cast<FileDialog*>(dialog)->GoTo(static_cast<Fl_Input*>(field)->value());
      },
      this);
  up_ = Button(kWidth - kPadding - kButtonWidth, top, "Aufwärts");
  up_->tooltip("Übergeordneter Ordner");
  up_->callback(
      [](Fl_Widget*, void* dialog) {
        auto* self = static_cast<FileDialog*>(dialog);
        self->GoTo(ParentOf(self->folder_));
      },
      this);
  return top + kRowHeight + kPadding;
}

void FileDialog::AddFileRows(int top) {
  const int field_left = kPadding + kLabelWidth;
  const int field_width = kWidth - field_left - 2 * kPadding - kButtonWidth;
  const int button_left = kWidth - kPadding - kButtonWidth;
  name_ = new Fl_Input(field_left, top, field_width, kRowHeight, "Dateiname:");
  name_->value(setup_.file_name.c_str());
  Fl_Button* accept =
      Button(button_left, top, setup_.purpose == DialogPurpose::kSave ? "Speichern" : "Öffnen");
  accept->shortcut(FL_Enter);
  accept->callback(Call<&FileDialog::Accept>, this);
  const int type_top = top + kRowHeight + kRowGap;
  type_ = new Fl_Choice(field_left, type_top, field_width, kRowHeight, "Dateityp:");
  for (const FileType& type : setup_.types) type_->add(MenuPathPart(type.description).c_str());
  if (!setup_.types.empty()) {
    // The setup's index is clamped into the list, so an index past the end selects the last type.
    type_->value(std::clamp(setup_.type_index, 0, static_cast<int>(setup_.types.size()) - 1));
  }
  type_->callback(Call<&FileDialog::List>, this);
  Button(button_left, type_top, "Abbrechen")->callback([](Fl_Widget* button, void*) {
    static_cast<FileDialog*>(button->window())->Answer({});
  });
}

void FileDialog::AddFolderButtons(int top) {
  const int cancel_left = kWidth - kPadding - kButtonWidth;
  Fl_Button* accept = Button(cancel_left - kPadding - kButtonWidth, top, "OK");
  accept->shortcut(FL_Enter);
  accept->callback(Call<&FileDialog::Accept>, this);
  Button(cancel_left, top, "Abbrechen")->callback([](Fl_Widget* button, void*) {
    static_cast<FileDialog*>(button->window())->Answer({});
  });
}

std::optional<std::string> FileDialog::Run() {
  // Clearing the previous answer means a rerun, as ChooseFile does after refusing a name, never
  // returns the last answer.
  answer_.reset();
  set_modal();
  CentreOverOwner(*this);
  show();
  // Typing a name and Enter accepts it, as in Windows' dialog: the name box has the focus,
  // its proposed name selected, so what is typed replaces it.
  if (name_) {
    name_->take_focus();
    // Putting the cursor at the end and the mark at 0 selects the whole proposed name.
    name_->position(name_->size(), 0);
  }
  while (shown()) Fl::wait(kModalWaitSeconds);
  return answer_;
}

// A choice with nothing selected reports -1, which becomes 0; a folder dialog, which has no type
// choice, also reports 0.
int FileDialog::type_index() const { return type_ ? std::max(type_->value(), 0) : 0; }

// A text that names no folder leaves the dialog where it is.
void FileDialog::GoTo(const std::string& windows_folder) {
  if (const std::optional<std::string> folder = ExistingFolder(windows_folder)) folder_ = *folder;
  // The field is rewritten even when the move fails, so text that names no folder is replaced by
  // the current folder.
  folder_field_->value(folder_.c_str());
  if (IsDriveRoot(folder_)) {
    up_->deactivate();
  } else {
    up_->activate();
  }
  List();
}

// Folders first, then the files of the chosen type, each group by name ignoring case.
void FileDialog::List() {
  entries_.clear();
  std::error_code error;
  const std::optional<fs::path> host = HostPath(folder_);
  if (host) {
    for (const fs::directory_entry& entry : fs::directory_iterator(*host, error)) {
      const std::string name = entry.path().filename().string();
      if (!winpath::IsValidName(name)) continue;
      // An entry whose type cannot be read counts as a file.
      const bool folder = entry.is_directory(error);
      const bool wanted =
          setup_.purpose == DialogPurpose::kFolder
              ? folder
              : folder || setup_.types.empty() || Matches(setup_.types[type_index()], name);
      if (wanted) entries_.push_back({name, folder});
    }
  }
  std::ranges::sort(entries_, [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return textcase::Fold(a.name) < textcase::Fold(b.name);
  });
  list_->clear();
  for (const Entry& entry : entries_) {
    // @b draws folders in bold, and @. ends the format codes so a name that starts with @ shows as
    // written.
    list_->add(((entry.folder ? "@b@." : "@.") + entry.name).c_str());
  }
  list_->redraw();
}

const FileDialog::Entry* FileDialog::Chosen() const {
  const int line = list_->value();
  // Browser lines count from 1 and 0 means no selection, so line n maps to entries_[n-1].
  return line >= 1 && line <= static_cast<int>(entries_.size()) ? &entries_[line - 1] : nullptr;
}

// One click on a file names it; a double click opens a folder or accepts a file.
void FileDialog::Picked() {
  const Entry* entry = Chosen();
  if (entry == nullptr) return;
  const bool twice = Fl::event_clicks() > 0;
  if (!entry->folder && name_) name_->value(entry->name.c_str());
  if (!twice) return;
  // A positive click count marked this as a double click; resetting it keeps the next click from
  // counting as another one.
  Fl::event_clicks(0);
  if (entry->folder) {
    GoTo(Inside(folder_, entry->name));
  } else {
    Accept();
  }
}

// A typed folder is opened; a typed file, absolute or in the folder shown, is the answer.
void FileDialog::Accept() {
  if (setup_.purpose == DialogPurpose::kFolder) {
    const Entry* entry = Chosen();
    Answer(entry ? Inside(folder_, entry->name) : folder_);
    return;
  }
  const std::string typed = name_->value();
  if (typed.empty()) return;
  const std::string path = winpath::IsAbsolute(typed) ? typed : Inside(folder_, typed);
  if (ExistingFolder(path)) {
    GoTo(path);
    // The name box is cleared and refocused so a file in the new folder can be typed next.
    name_->value("");
    name_->take_focus();
    return;
  }
  // A path that cannot be converted gives no answer and the dialog stays open; the answer is
  // respelled as the conversion returns it.
  if (const std::optional<fs::path> host = HostPath(path)) Answer(winpath::ToWindows(*host));
}

void FileDialog::Answer(std::optional<std::string> answer) {
  answer_ = std::move(answer);
  // Hiding ends the shown() loop in Run, which then returns answer_.
  hide();
}

}  // namespace qorv::platform::ui::desktop
