#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/desktop/file_types.h"

namespace qorv::platform::ui::desktop {

enum class DialogPurpose { kOpen, kSave, kFolder };

struct FileDialogSetup {
  DialogPurpose purpose = DialogPurpose::kOpen;
  std::string title;
  std::string prompt;  // the folder browser's text above its list
  std::string folder;  // a Windows folder to start in; C:\ when it names none
  std::string file_name;
  std::vector<FileType> types;
  int type_index = 0;
};

// The installation's file dialog: the user moves through folders shown as Windows paths
// (C:\..., Z:\ for the host's root), never above a drive's root, types a Windows folder or
// file, sees the folders and the files of the chosen type, and answers "Öffnen",
// "Speichern" or "OK" (the folder browser), or "Abbrechen". Modal while it runs.
class FileDialog : public Fl_Double_Window {
 public:
  explicit FileDialog(const FileDialogSetup& setup);

  // Runs until the user accepts or cancels: the accepted Windows path (a file, or the
  // browser's folder), nullopt when cancelled. It may be run again, as it was left.
  std::optional<std::string> Run();

  const std::string& folder() const { return folder_; }
  int type_index() const;

 private:
  int AddFolderRow(int top);
  void AddFileRows(int top);
  void AddFolderButtons(int top);
  void GoTo(const std::string& windows_folder);
  void List();
  void Picked();
  void Accept();
  void Answer(std::optional<std::string> answer);
  struct Entry {
    std::string name;
    bool folder;
  };
  // The entry chosen in the list, or nullptr.
  const Entry* Chosen() const;

  FileDialogSetup setup_;
  std::vector<Entry> entries_;  // the list's lines, in order
  std::string folder_;
  Fl_Input* folder_field_ = nullptr;
  Fl_Button* up_ = nullptr;
  Fl_Hold_Browser* list_ = nullptr;
  Fl_Input* name_ = nullptr;
  Fl_Choice* type_ = nullptr;
  std::optional<std::string> answer_;
};

}  // namespace qorv::platform::ui::desktop
