#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "host/dmx_in/dmx_source.h"

namespace qorv::host {
class DmxInput;
}  // namespace qorv::host

namespace qorv::host::gui {

// The desktop host on the prefix in use: its window, the installed plug-ins loaded, until
// the user closes the window; DMX values come in from `dmx_in` too, when any is given (what
// the input says goes to `err`). Returns the exit status: 0, or 3 when no display can be
// opened (the reason on `err`).
int RunGui(const std::vector<DmxSource>& dmx_in, std::ostream& err);

class DmxPanel;
// The panel shows what `input` brings and follows its frames; the host has `channels`.
void ShowDmxInput(DmxPanel& panel, DmxInput& input, int32_t channels);

}  // namespace qorv::host::gui
