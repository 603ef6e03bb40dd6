/*
 * Implements the command watcher as a delayed progress window. Started resets the timing and the
 * line buffers and picks the tool's output code page. Output feeds bytes into the current line,
 * and both Output and Waiting repaint. The window is built on the first repaint after show_after_,
 * kept for later commands, and hidden by Ended. Cancel disables the button and cancels the running
 * command.
 */
#include "platform/ui/desktop/progress_window.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cctype>

#include "platform/processes/child_locale.h"
#include "platform/text/codepage.h"
#include "platform/ui/desktop/placement.h"

namespace qorv::platform::ui::desktop {
namespace {

constexpr std::chrono::milliseconds kRepaintEvery{50};
constexpr size_t kLongestLine = 4096;
constexpr int kWidth = 460;
constexpr int kRowHeight = 22;
constexpr int kPadding = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

// The program's file name: the text up to ".exe" (its path may hold blanks), else the
// first word, without its folder.
std::string ToolName(std::string_view command_line) {
  constexpr std::string_view kExe = ".exe";
  // Compares each byte, lowered, against the lowercase ".exe", so "TOOL.EXE" also matches.
  const auto found = std::ranges::search(command_line, kExe, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
  const size_t exe =
      found.empty() ? std::string::npos : static_cast<size_t>(found.begin() - command_line.begin());
  // For example, "\"C:\\Program Files\\x\\tool.exe\" -v" is cut after ".exe", and dropping the
  // quotes and the folder gives "tool.exe". Without ".exe", "tool -v" gives "tool".
  std::string program(
      command_line.substr(0, exe != std::string::npos ? exe + 4 : command_line.find(' ')));
  std::erase(program, '"');
  const size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

Fl_Box* Row(int row) {
  auto* box = new Fl_Box(kPadding, kPadding + row * kRowHeight, kWidth - 2 * kPadding, kRowHeight);
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  box->box(FL_FLAT_BOX);
  return box;
}

}  // namespace

ProgressWindow::ProgressWindow(std::chrono::milliseconds show_after) : show_after_(show_after) {}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Started(std::string_view command_line) {
  started_ = Clock::now();
  tool_name_ = ToolName(command_line);
  output_code_page_ = child_locale::OutputCodePage(tool_name_);
  if (on_started_) on_started_();
  // Clearing here keeps the previous command's last line out of the new window.
  pending_.clear();
  last_complete_.clear();
}

void ProgressWindow::Output(std::string_view bytes) {
  Take(bytes);
  Repaint(false);
}

void ProgressWindow::Waiting() { Repaint(true); }

void ProgressWindow::Ended() {
  if (!shown()) return;
  window_->hide();
  Fl::flush();
}

bool ProgressWindow::shown() const { return window_ && window_->shown(); }

std::string ProgressWindow::latest_line() const {
  return codepage::ToUtf8(pending_.empty() ? last_complete_ : pending_, output_code_page_);
}

std::string ProgressWindow::elapsed_text() const {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
  // For example, 125 seconds gives "Laufzeit: 2:05".
  const std::string two_digits = std::to_string(seconds % 60);
  return "Laufzeit: " + std::to_string(seconds / 60) + ":" + (two_digits.size() < 2 ? "0" : "") +
         two_digits;
}

void ProgressWindow::Take(std::string_view bytes) {
  for (char byte : bytes) {
    // Both CR and LF end a line, so a tool that rewrites one line with CR shows its newest text.
    // An empty line, such as the LF of a CRLF pair, keeps the previous complete line.
    if (byte == '\n' || byte == '\r') {
      if (!pending_.empty()) last_complete_ = std::move(pending_);
      // A moved-from string is valid but not promised to be empty, so it is cleared here.
      pending_.clear();
    } else if (pending_.size() < kLongestLine) {
      pending_ += byte;
    }
  }
}

void ProgressWindow::Repaint(bool now) {
  const Clock::time_point time = Clock::now();
  if (!shown()) {
    // A command that ends before show_after_ never shows the window.
    if (time - started_ < show_after_) return;
    if (!window_) Build();
    // The button is enabled again each time the window shows, because Cancel left it deactivated.
    cancel_->activate();
    CentreOverOwner(*window_);
    window_->show();
  } else if (!now && time - painted_ < kRepaintEvery) {
    return;
  }
  painted_ = time;
  tool_->copy_label((tool_name_ + " läuft …").c_str());
  line_->copy_label(latest_line().c_str());
  elapsed_->copy_label(elapsed_text().c_str());
  window_->redraw();
  // Fl::check handles pending events without blocking, so the window paints and its button
  // responds while the command runs.
  Fl::check();
}

void ProgressWindow::Build() {
  const int button_top = kPadding + 3 * kRowHeight + kPadding;
  window_ = std::make_unique<Fl_Double_Window>(kWidth, button_top + kButtonHeight + kPadding,
                                               "Bitte warten");
  tool_ = Row(0);
  line_ = Row(1);
  elapsed_ = Row(2);
  cancel_ = new Fl_Button(kWidth - kPadding - kButtonWidth, button_top, kButtonWidth, kButtonHeight,
                          "Abbrechen");
  cancel_->callback([](Fl_Widget*, void* self) { static_cast<ProgressWindow*>(self)->Cancel(); },
                    this);
  window_->end();
  window_->set_modal();
  // Escape and the title bar's close button give up as "Abbrechen" does; the window goes
  // when the command has ended.
  window_->callback([](Fl_Widget*, void* self) { static_cast<ProgressWindow*>(self)->Cancel(); },
                    this);
}

void ProgressWindow::Cancel() {
  // The inactive button also serves as the once-only flag, and this covers Escape and the close
  // button as well.
  if (!cancel_->active()) return;
  cancel_->deactivate();
  process::CancelCurrentCommand();
}

}  // namespace qorv::platform::ui::desktop
