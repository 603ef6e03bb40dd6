#include "host/gui/gui_command.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <string>

#include "host/dmx_in/dmx_input.h"
#include "host/gui/host_window.h"
#include "host/host_session.h"
#include "platform/ui/desktop/desktop_ui.h"

namespace qorv::host::gui {
namespace {

constexpr int kNoDisplay = 3;

}  // namespace

void ShowDmxInput(DmxPanel& panel, DmxInput& input, int32_t channels) {
  panel.set_channels(channels);
  panel.set_input([&input](int32_t channel) {
    return DmxPanel::Input{input.FromOla(channel), input.Received(channel)};
  });
  input.set_on_frames([&panel] { panel.ShowChannels(); });
}

int RunGui(const std::vector<DmxSource>& dmx_in, std::ostream& err) {
  // The toolkit ends the process when it finds no display; asking first lets the host say why.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const std::string name = XDisplayName(nullptr);
    err << "qorv-host: cannot open the display "
        << (name.empty() ? std::string("(DISPLAY is not set)") : name) << '\n';
    return kNoDisplay;
  }
  fl_open_display(display);
  // Boxes and dialogs go to the desktop, which replaces the session's scripted answers for
  // as long as it lives.
  HostSession session([](const std::string&) {});
  platform::ui::desktop::DesktopUi desktop;
  HostWindow window(session, desktop, err);
  window.LoadInstalledPlugins();
  const std::unique_ptr<DmxInput> dmx = OpenDmxInput(session, dmx_in, err, err);
  if (dmx) ShowDmxInput(window.dmx_panel(), *dmx, session.helper().dmx().channels());
  window.show();
  desktop.Run(window);
  return 0;
}

}  // namespace qorv::host::gui
