#pragma once

#include <optional>
#include <string>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui::desktop {

// The common file dialog on the desktop: the request's title, proposed name, start folder,
// filter list and filter index, all in Windows form; the chosen file comes back as a
// Windows path, or nullopt when the user cancels. A save dialog adds the chosen type's
// extension to a name typed without one; with kFileMustExist a missing file is refused and
// the dialog stays open.
std::optional<std::string> ChooseFile(const FileDialogRequest& request);

// The folder browser: a folder, as a Windows path, starting at `root` (the C: drive when
// empty), with the request's title as the text above its list.
std::optional<std::string> ChooseFolder(const FolderRequest& request);

}  // namespace qorv::platform::ui::desktop
