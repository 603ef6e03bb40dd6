#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/desktop/form_window.h"
#include "platform/ui/desktop/progress_window.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui::desktop {

// The Ui service on a desktop: every loaded form has a real window, shown while the form
// is visible and gone once it unloads; message boxes, file dialogs and the folder browser
// are modal windows; DoEvents serves the toolkit's events. Console commands whose output a
// form's command reads show a progress window. One per process, on the thread that runs
// the windows; it installs itself as the Ui backend and command watcher and removes itself
// when it goes.
class DesktopUi : public UiBackend {
 public:
  DesktopUi();
  ~DesktopUi() override;
  DesktopUi(const DesktopUi&) = delete;
  DesktopUi& operator=(const DesktopUi&) = delete;

  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> BrowseForFolder(const FolderRequest& request) override;
  void ServeWindowEvents() override;

  // Brings the windows in line with the loaded forms: makes, shows, hides and removes
  // windows and shows what the form code changed in their controls.
  void Refresh();
  // Runs what a user did in a window: under the busy pointer, an error that escapes it
  // shown in a box, the windows refreshed afterwards.
  void RunUserEvent(const std::function<void()>& action);
  // Serves events until the main window is closed: the toolkit's, and those of the event
  // loop (its descriptors wake the toolkit's wait).
  void Run(Fl_Window& main_window);

  // The window showing that form, or nullptr while it has none.
  FormWindow* WindowOf(const Form& form) const;
  const ProgressWindow& progress() const { return progress_; }

 private:
  void RemoveUnloadedWindows();
  void ShowWindowOf(Form& form);
  void Place(Fl_Window& window) const;
  // Lets the toolkit's wait end when a descriptor of the event loop becomes ready.
  void WakeOnWatchedDescriptors();

  std::map<const Form*, FormWindow*> windows_;
  ProgressWindow progress_;
  std::vector<WatchedDescriptor> waking_;
};

}  // namespace qorv::platform::ui::desktop
