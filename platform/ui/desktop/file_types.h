#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv::platform::ui::desktop {

// One entry of a Windows filter list ("Text|*.a;*.b|..."): its text as the file dialog
// shows it, and its patterns.
struct FileType {
  std::string description;
  std::vector<std::string> patterns;
};

// The entries of a Windows filter list, in order; an unpaired last text is dropped.
std::vector<FileType> FileTypes(const std::string& windows_filter);

// True when the file name matches one of the type's patterns, ignoring case as Windows
// does; "*.*" (and any pattern starting so) matches every name.
bool Matches(const FileType& type, std::string_view file_name);

// The extension a save dialog adds to a name without one: that of the chosen filter when
// it is one plain "*.ext" pattern, else the default extension (its "*" dropped).
std::string ExtensionToAdd(const std::string& windows_filter, int filter_index,
                           const std::string& default_ext);

}  // namespace qorv::platform::ui::desktop
