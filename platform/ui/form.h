#pragma once

// ui/: the plug-ins' windows: forms and their controls, MsgBox, the common dialog, the
// folder browser and DoEvents, standing in for the Windows forms runtime. A scripted
// backend answers for scripts and tests, the desktop backend (desktop/) draws real windows.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/control.h"

namespace qorv::platform::ui {

enum WindowState : int { kNormal = 0, kMinimized = 1, kMaximized = 2 };

// A window. Subclasses add their controls in the constructor (AddControl) and put the
// work of their load event into OnLoad. Loading adds the form to the application's
// collection of loaded forms (Forms()), runs OnLoad once per load; unloading removes it
// and returns every control to its design-time state.
class Form {
 public:
  Form(std::string name, std::string caption, int client_width, int client_height);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }

  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }
  int window_state() const { return window_state_; }
  void set_window_state(int state) { window_state_ = state; }
  // Whether the title bar offers minimise and maximise buttons (a design-time choice).
  bool min_max_buttons() const { return min_max_buttons_; }
  void set_min_max_buttons(bool shown) { min_max_buttons_ = shown; }

  // Loads when not loaded. Inline: a plug-in may ask before every read of a control.
  void Load() {
    if (!loaded_) LoadUnloaded();
  }
  // Modeless: loads when needed, makes visible, returns at once. A window already shown
  // comes to the front, over the others.
  void Show();
  // Loads when needed (the form stays hidden).
  void Hide();
  // Nothing when not loaded. Closing through the title bar is an unload too.
  void Unload();

  // Whether Show was called since the backend last asked; asking clears it.
  bool TakeFrontRequest() { return std::exchange(front_requested_, false); }

  // Ignoring case; nullptr when the form has no such control.
  Control* FindControl(std::string_view name) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

 protected:
  Control& AddControl(std::string name, ControlKind kind, std::string text, Rect rect,
                      int tab_index, Control* container = nullptr);
  virtual void OnLoad() {}

 private:
  void LoadUnloaded();

  std::string name_;
  std::string caption_;
  int client_width_;
  int client_height_;
  bool loaded_ = false;
  bool visible_ = false;
  bool front_requested_ = false;
  int window_state_ = kNormal;
  bool min_max_buttons_ = true;
  std::vector<std::unique_ptr<Control>> controls_;
};

// The application's loaded forms, in load order.
const std::vector<Form*>& Forms();
// The first loaded form of that name, ignoring case; nullptr when none.
Form* FindLoadedForm(std::string_view name);

}  // namespace qorv::platform::ui
