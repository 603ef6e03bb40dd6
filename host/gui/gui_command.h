#pragma once

#include <ostream>

namespace qorv::host::gui {

// The desktop host on the prefix in use: its window, the installed plug-ins loaded, until
// the user closes the window. Returns the exit status: 0, or 3 when no display can be
// opened (the reason on `err`).
int RunGui(std::ostream& err);

}  // namespace qorv::host::gui
