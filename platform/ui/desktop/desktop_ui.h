#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/desktop/form_window.h"
#include "platform/ui/desktop/placement.h"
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
  // Runs the user's click on a control of a form, as RunUserEvent runs it.
  void RunClick(Control& control);
  // Hears the runs that clicks start: once the first console command of a click starts,
  // `listener` gets the control clicked; once that click has ended, nullptr. A main window
  // tells by it why it ignores the user for a while.
  void set_run_listener(std::function<void(const Control* clicked)> listener) {
    run_listener_ = std::move(listener);
  }
  // Serves events until the main window is closed: the toolkit's, and those of the event
  // loop (its descriptors wake the toolkit's wait).
  void Run(Fl_Window& main_window);

  // The window showing that form, or nullptr while it has none.
  FormWindow* WindowOf(const Form& form) const;
  const ProgressWindow& progress() const { return progress_; }

 private:
  void RemoveUnloadedWindows();
  void ShowWindowOf(Form& form);
  // Lets the toolkit's wait end when a descriptor of the event loop becomes ready.
  void WakeOnWatchedDescriptors();

  void CommandStarted();

  std::map<const Form*, FormWindow*> windows_;
  std::function<void(const Control*)> run_listener_;
  const Control* clicked_ = nullptr;  // the click that runs now
  bool announced_ = false;            // its run was told to the listener
  ProgressWindow progress_;
  Cascade cascade_;
  std::vector<WatchedDescriptor> waking_;
};

}  // namespace qorv::platform::ui::desktop
