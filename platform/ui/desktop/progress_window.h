#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/processes/command_watch.h"

namespace qorv::platform::ui::desktop {

// A small window that keeps a user waiting on a console command informed: the tool's
// name, its latest output line and the time since it started, repainted as output
// arrives and on every tick. It appears only once a command has run for a moment, centred
// over the window the user acted in, is modal while it shows (the window that started the command
// stays blocked, as the command expects), and goes when the command ends. Its "Abbrechen" (and
// Escape, and its close button) ends the command with everything it started; the command's caller
// then takes its failure path.
class ProgressWindow : public process::CommandWatcher {
 public:
  static constexpr std::chrono::milliseconds kShowAfter{300};

  explicit ProgressWindow(std::chrono::milliseconds show_after = kShowAfter);
  ~ProgressWindow() override;

  void Started(std::string_view command_line) override;
  void Output(std::string_view bytes) override;
  void Waiting() override;
  void Ended() override;

  // Called as each command starts, before anything of it shows.
  void set_on_started(std::function<void()> on_started) { on_started_ = std::move(on_started); }

  bool shown() const;
  // The line it shows: the tool's unfinished line, else its last complete one, decoded
  // from the character set the tool writes (its locale's).
  std::string latest_line() const;
  std::string elapsed_text() const;

 private:
  using Clock = std::chrono::steady_clock;

  void Take(std::string_view bytes);
  void Repaint(bool now);
  void Build();
  // Ends the command, once: "Abbrechen", Escape and the close button all come here.
  void Cancel();

  std::chrono::milliseconds show_after_;
  std::function<void()> on_started_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Box* tool_ = nullptr;
  Fl_Box* line_ = nullptr;
  Fl_Box* elapsed_ = nullptr;
  Fl_Button* cancel_ = nullptr;
  Clock::time_point started_;
  Clock::time_point painted_;
  std::string tool_name_;
  int output_code_page_ = 0;
  std::string pending_;        // the unfinished line, raw
  std::string last_complete_;  // raw
};

}  // namespace qorv::platform::ui::desktop
