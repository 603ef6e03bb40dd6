#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>

#include <functional>
#include <string>
#include <string_view>

#include "host/gui/dmx_panel.h"
#include "host/host_session.h"
#include "platform/ui/desktop/desktop_ui.h"

namespace qorv::host::gui {

// The desktop host's own window: the installed plug-ins, a button to open the chosen
// one's window and one to open its settings (Configure), the open project with a button to
// open another, one to take the last import back, and a DMX panel whose faders start at the media
// plug-in's start address. What goes wrong in a plug-in call shows on its status line.
class HostWindow : public Fl_Double_Window {
 public:
  HostWindow(HostSession& session, platform::ui::desktop::DesktopUi& desktop);

  // Loads every plug-in installed in Plugins\ and lists it; one that cannot be loaded
  // is left out, its error on the status line.
  void LoadInstalledPlugins();
  // Opens the project of that BaseFilename and puts the faders on its media device.
  void OpenProject(std::string_view base_filename);

  // Selects the listed plug-in of that name; false when none is listed.
  bool SelectPlugin(std::string_view name);
  Fl_Button& open_window_button() const { return *open_window_; }
  Fl_Button& configure_button() const { return *configure_; }
  Fl_Button& open_project_button() const { return *open_project_; }
  Fl_Button& take_back_import_button() const { return *take_back_import_; }
  DmxPanel& dmx_panel() const { return *dmx_; }
  std::string status() const;

 private:
  LoadedPlugin* SelectedPlugin() const;
  void OpenSelectedWindow();
  void ConfigureSelected();
  void ChooseProject();
  // Asks, then takes the newest import back and shows what came of it.
  void TakeBackLastImport();
  void SendDmx(int32_t channel, int32_t value);
  // Runs a click of this window; an error it meets goes to the status line.
  void Act(const std::function<void()>& action);
  void ShowProject();
  void SetStatus(const std::string& text);

  HostSession& session_;
  platform::ui::desktop::DesktopUi& desktop_;
  Fl_Hold_Browser* plugins_ = nullptr;
  Fl_Button* open_window_ = nullptr;
  Fl_Button* configure_ = nullptr;
  Fl_Button* open_project_ = nullptr;
  Fl_Button* take_back_import_ = nullptr;
  Fl_Box* project_ = nullptr;
  DmxPanel* dmx_ = nullptr;
  Fl_Box* status_ = nullptr;
};

}  // namespace qorv::host::gui
