#include "platform/ui/desktop/file_chooser.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ui/common_dialog.h"
#include "platform/ui/desktop/message_box.h"
#include "platform/ui/msgbox.h"
#include "platform/winpath.h"

namespace qorv::platform::ui::desktop {
namespace {

namespace fs = std::filesystem;

// A dialog closed from inside a nested loop leaves no event to wake this one.
constexpr double kModalWaitSeconds = 0.1;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Descriptions often name their pattern already; the chooser adds it from the pattern.
std::string WithoutTrailingPattern(std::string description) {
  const size_t open = description.rfind(" (");
  if (open != std::string::npos && description.ends_with(')')) description.resize(open);
  return description;
}

std::string ChooserPattern(const std::string& windows_patterns) {
  std::vector<std::string> patterns = Split(windows_patterns, ';');
  for (std::string& pattern : patterns) {
    if (pattern == "*.*") pattern = "*";
  }
  if (patterns.size() == 1) return patterns.front();
  std::string joined;
  for (const std::string& pattern : patterns) joined += (joined.empty() ? "" : ",") + pattern;
  return "{" + joined + "}";
}

// The host folder for a Windows folder; the C: drive when it names none that exists.
fs::path HostFolder(const std::string& windows_folder) {
  std::error_code error;
  try {
    if (!windows_folder.empty()) {
      fs::path folder = winpath::ToHost(windows_folder);
      if (fs::is_directory(folder, error)) return folder;
    }
  } catch (const std::exception&) {
    // an unusable folder text starts the dialog on C: instead
  }
  return winpath::ToHost("C:\\");
}

bool HasExtension(const fs::path& file) {
  return file.filename().string().find('.') != std::string::npos;
}

std::optional<fs::path> RunChooser(Fl_File_Chooser& chooser) {
  chooser.show();
  while (chooser.shown()) Fl::wait(kModalWaitSeconds);
  if (chooser.count() == 0 || chooser.value() == nullptr) return std::nullopt;
  return fs::path(chooser.value());
}

bool RefuseMissing(const fs::path& file, const std::string& title) {
  if (fs::exists(file)) return false;
  RunMessageBox({.prompt = file.filename().string() +
                           "\nDatei nicht gefunden.\nÜberprüfen Sie den Dateinamen, und versuchen "
                           "Sie es erneut.",
                 .title = title,
                 .style = kExclamation});
  return true;
}

}  // namespace

std::string ChooserFilter(const std::string& windows_filter) {
  const std::vector<std::string> parts = Split(windows_filter, '|');
  std::string filter;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!filter.empty()) filter += '\t';
    filter += WithoutTrailingPattern(parts[i]) + " (" + ChooserPattern(parts[i + 1]) + ")";
  }
  return filter;
}

std::string ExtensionToAdd(const std::string& windows_filter, int filter_index,
                           const std::string& default_ext) {
  const std::vector<std::string> parts = Split(windows_filter, '|');
  const size_t pattern_at = static_cast<size_t>(filter_index) * 2 - 1;
  if (filter_index >= 1 && pattern_at < parts.size()) {
    const std::string& pattern = parts[pattern_at];
    if (pattern.starts_with("*.") && pattern.find_first_of("*?;", 2) == std::string::npos) {
      return pattern.substr(1);
    }
  }
  std::string extension = default_ext.starts_with('*') ? default_ext.substr(1) : default_ext;
  if (!extension.empty() && !extension.starts_with('.')) extension.insert(0, ".");
  return extension;
}

std::optional<std::string> ChooseFile(const FileDialogRequest& request) {
  const bool save = request.kind == FileDialogKind::kSave;
  const fs::path folder = HostFolder(request.init_dir);
  Fl_File_Chooser chooser(folder.c_str(), ChooserFilter(request.filter).c_str(),
                          save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE,
                          request.title.c_str());
  chooser.filter_value(std::max(request.filter_index, 1) - 1);
  chooser.preview(0);
  if (!request.file_name.empty()) {
    // A bare name is proposed in the start folder, never in the process's current one.
    const fs::path proposed = winpath::IsAbsolute(request.file_name)
                                  ? winpath::ToHost(request.file_name)
                                  : folder / request.file_name;
    chooser.value(proposed.c_str());
  }
  while (std::optional<fs::path> chosen = RunChooser(chooser)) {
    if (save && !HasExtension(*chosen)) {
      *chosen += ExtensionToAdd(request.filter, chooser.filter_value() + 1, request.default_ext);
    }
    if ((request.flags & kFileMustExist) && RefuseMissing(*chosen, request.title)) continue;
    return winpath::ToWindows(*chosen);
  }
  return std::nullopt;
}

std::optional<std::string> ChooseFolder(const FolderRequest& request) {
  Fl_File_Chooser chooser(HostFolder(request.root).c_str(), "*", Fl_File_Chooser::DIRECTORY,
                          request.title.empty() ? "Ordner suchen" : request.title.c_str());
  chooser.preview(0);
  const std::optional<fs::path> chosen = RunChooser(chooser);
  if (!chosen) return std::nullopt;
  return winpath::ToWindows(*chosen);
}

}  // namespace qorv::platform::ui::desktop
