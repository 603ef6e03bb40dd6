#pragma once

#include <optional>
#include <string>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui::desktop {

// The common file dialog on the desktop: the request's title, proposed name, start folder,
// filter list and filter index, in Windows form; the chosen file comes back as a Windows
// path, or nullopt when the user cancels. A save dialog adds the chosen type's extension
// to a name typed without one; with kFileMustExist a missing file is refused and the
// dialog stays open.
std::optional<std::string> ChooseFile(const FileDialogRequest& request);

// The folder browser: a folder under `root` (the C: drive when empty), as a Windows path.
std::optional<std::string> ChooseFolder(const FolderRequest& request);

// The filter list in the desktop's form: "Text (pattern)" entries, tab-separated, each
// pattern of the Windows list ("*.a;*.b") as one alternative ("{*.a,*.b}"), "*.*" as "*".
std::string ChooserFilter(const std::string& windows_filter);

// The extension a save dialog adds to a name without one: that of the chosen filter when
// it is one plain "*.ext" pattern, else the default extension (its "*" dropped).
std::string ExtensionToAdd(const std::string& windows_filter, int filter_index,
                           const std::string& default_ext);

}  // namespace qorv::platform::ui::desktop
