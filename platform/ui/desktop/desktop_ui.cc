/*
 * Implements the Ui backend on the desktop toolkit and maps each loaded form to a FormWindow kept
 * in windows_. Refresh runs before each modal box or dialog and after each user event; it drops
 * the windows of unloaded forms and creates or updates the rest. Clicks run under the busy
 * pointer, and the progress watcher's start callback reports the first console command of the
 * current click to the run listener. Run loops on the toolkit's wait, which the event loop's
 * descriptors can also end, until the main window closes.
 */
#include "platform/ui/desktop/desktop_ui.h"

#include <FL/Fl.H>
#include <poll.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/error.h"
#include "platform/ui/desktop/busy_pointer.h"
#include "platform/ui/desktop/caption_fit.h"
#include "platform/ui/desktop/file_chooser.h"
#include "platform/ui/desktop/message_box.h"
#include "platform/ui/desktop/title_bar.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/msgbox.h"

namespace qorv::platform::ui::desktop {
namespace {

constexpr double kIdleWaitSeconds = 0.05;

bool IsLoaded(const Form* form) { return std::ranges::find(Forms(), form) != Forms().end(); }

// An error that carries a number shows it in a header line above its text; other exceptions show
// only their text.
std::string ErrorText(const std::exception& error) {
  if (const auto* numbered = dynamic_cast<const Error*>(&error)) {
    return "Laufzeitfehler '" + std::to_string(numbered->number()) + "':\n\n" + error.what();
  }
  return error.what();
}

}  // namespace

DesktopUi::DesktopUi() {
  FL_NORMAL_SIZE = kDialogFontSize;
  Fl::scheme("gtk+");
  Fl::visual(FL_DOUBLE | FL_INDEX);
  SetBackend(this);
  progress_.set_on_started([this] { CommandStarted(); });
  process::SetCommandWatcher(&progress_);
}

DesktopUi::~DesktopUi() {
  process::SetCommandWatcher(nullptr);
  SetBackend(nullptr);
  for (auto& [form, window] : windows_) delete window;
}

int DesktopUi::ShowMessageBox(const MessageBoxRequest& request) {
  Refresh();
  return RunMessageBox(request);
}

std::optional<std::string> DesktopUi::ShowFileDialog(const FileDialogRequest& request) {
  Refresh();
  return ChooseFile(request);
}

std::optional<std::string> DesktopUi::BrowseForFolder(const FolderRequest& request) {
  Refresh();
  return ChooseFolder(request);
}

void DesktopUi::ServeWindowEvents() {
  Fl::check();
  Refresh();
}

void DesktopUi::Refresh() {
  RemoveUnloadedWindows();
  for (Form* form : Forms()) ShowWindowOf(*form);
}

void DesktopUi::RunUserEvent(const std::function<void()>& action) {
  {
    BusyPointer busy;
    try {
      action();
    } catch (const std::exception& error) {
      RunMessageBox({.prompt = ErrorText(error), .title = "Quorvane", .style = kCritical});
    }
  }
  Refresh();
}

void DesktopUi::RunClick(Control& control) {
  // Saving and restoring clicked_ and announced_ lets a click started inside another click's
  // handler announce itself and then hand the outer click its state back.
  const Control* outer = std::exchange(clicked_, &control);
  const bool outer_announced = std::exchange(announced_, false);
  RunUserEvent([&control] { control.UserClick(); });
  // The listener hears nullptr only when this click announced a run, so a click that started no
  // command stays silent.
  if (announced_ && run_listener_) run_listener_(nullptr);
  clicked_ = outer;
  announced_ = outer_announced;
}

void DesktopUi::CommandStarted() {
  // Only the first command of a click is reported; later ones, and commands started outside any
  // click, are ignored.
  if (clicked_ == nullptr || announced_) return;
  announced_ = true;
  if (run_listener_) run_listener_(clicked_);
}

void DesktopUi::Run(Fl_Window& main_window) {
  Refresh();
  while (main_window.shown()) {
    WakeOnWatchedDescriptors();
    Fl::wait(kIdleWaitSeconds);
    DoEvents();
  }
  for (const WatchedDescriptor& watched : waking_) Fl::remove_fd(watched.fd);
  waking_.clear();
}

// The toolkit only wakes; DoEvents then serves the ready descriptors outside its callback.
void DesktopUi::WakeOnWatchedDescriptors() {
  std::vector<WatchedDescriptor> watched = WatchedDescriptors();
  // Unchanged descriptors keep their registration, so the loop does not remove and re-add them on
  // every pass.
  if (watched == waking_) return;
  for (const WatchedDescriptor& old : waking_) Fl::remove_fd(old.fd);
  for (const WatchedDescriptor& now : watched) {
    const int when =
        ((now.events & POLLIN) ? FL_READ : 0) | ((now.events & POLLOUT) ? FL_WRITE : 0);
    // The empty callback exists only to make the toolkit's wait return; FL_EXCEPT also wakes it on
    // exceptional conditions.
    Fl::add_fd(now.fd, when | FL_EXCEPT, [](int, void*) {});
  }
  waking_ = std::move(watched);
}

FormWindow* DesktopUi::WindowOf(const Form& form) const {
  const auto found = windows_.find(&form);
  return found == windows_.end() ? nullptr : found->second;
}

// The window may be the one whose callback runs now: it is hidden at once and deleted
// once the toolkit has left it.
void DesktopUi::RemoveUnloadedWindows() {
  for (auto entry = windows_.begin(); entry != windows_.end();) {
    if (IsLoaded(entry->first)) {
      ++entry;
      continue;
    }
    entry->second->hide();
    Fl::delete_widget(entry->second);
    entry = windows_.erase(entry);
  }
}

void DesktopUi::ShowWindowOf(Form& form) {
  // operator[] inserts a null entry for a new form, and the next line fills it, so each form gets
  // exactly one window.
  FormWindow*& window = windows_[&form];
  if (window == nullptr) window = new FormWindow(form, *this);
  window->Refresh();
  const bool to_front = form.TakeFrontRequest();
  if (!form.visible()) {
    if (window->shown()) window->hide();
    return;
  }
  if (!window->shown()) {
    cascade_.Place(*window);
    window->show();
    if (!form.min_max_buttons()) DropMinMaxButtons(*window);
  } else if (to_front) {
    window->show();  // raises a shown window
  }
  if (form.window_state() == kMinimized && window->visible()) window->iconize();
}

}  // namespace qorv::platform::ui::desktop
