/*
 * Builds the host's main window: a list of loaded plug-ins with buttons to open or configure the
 * selected one, buttons to open a project and take back the last import, a project line, a
 * DmxPanel and a status line. Buttons reach HostWindow methods through Clicked. User actions run
 * through Act, which hands them to desktop_.RunUserEvent, clears the status first and puts any
 * exception's text there. Fader moves go to the session as DMX values; the panel reads channel
 * values back from the session's helper. A run listener on the desktop names the running activity
 * in the status; the destructor removes it.
 */
#include "host/gui/host_window.h"

#include <FL/Fl.H>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "host/prefix/host_layout.h"
#include "host/restore/import_restore.h"
#include "host/script/contract_error.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/control.h"
#include "platform/ui/desktop/title_bar.h"
#include "platform/ui/msgbox.h"

namespace qorv::host::gui {
namespace {

namespace fs = std::filesystem;
using platform::textcase::EqualIgnoringCase;

constexpr int kWidth = 600;
constexpr int kHeight = 440;
constexpr int kPadding = 10;
constexpr int kButtonHeight = 25;
constexpr int kListWidth = 270;
constexpr int32_t kFirstChannel = 1;
constexpr std::string_view kMediaDeviceType = "VidmoorPlugin";
constexpr std::string_view kStageExtension = ".stg";
constexpr const char* kTakeBackTitle = "Letzten Import zurücknehmen";

// The start address of the project's first media device, else channel 1.
int32_t MediaStartAddress(const Project& project) {
  for (const Device& device : project.devices) {
    // The first device of the media type decides; later ones are not looked at.
    if (device.device_type == kMediaDeviceType) return device.start_address;
  }
  return kFirstChannel;
}

std::string WithoutStageExtension(const std::string& stage_file) {
  // For names shorter than the extension the stem is 0: "show.STG" gives "show" with any letter
  // case, while "a" stays "a".
  const size_t stem = stage_file.size() - std::min(stage_file.size(), kStageExtension.size());
  const bool has_extension = EqualIgnoringCase(stage_file.substr(stem), kStageExtension);
  return has_extension ? stage_file.substr(0, stem) : stage_file;
}

// What a button's caption starts, as a noun: "Exportieren" starts an export ("Export"); a
// caption of another kind stands for itself. The accelerator's "&" is no letter.
std::string ActivityOf(std::string caption) {
  // "&Exportieren" becomes "Exportieren", then "Export"; a caption that is only "ieren" stays as
  // it is.
  std::erase(caption, '&');
  constexpr std::string_view kVerbEnding = "ieren";
  if (caption.size() > kVerbEnding.size() && caption.ends_with(kVerbEnding)) {
    caption.resize(caption.size() - kVerbEnding.size());
  }
  return caption;
}

Fl_Button* Button(int x, int y, int width, const char* caption) {
  return new Fl_Button(x, y, width, kButtonHeight, caption);
}

// Turns a member function into a plain toolkit callback, with the window as the callback's user
// data.
template <auto kAction>
void Clicked(Fl_Widget*, void* window) {
  auto* self = static_cast<HostWindow*>(window);
  (self->*kAction)();
}

std::string OutcomeText(const RestoreOutcome& outcome) {
  std::string text = "Zurückgelegt: " + std::to_string(outcome.restored) +
                     ", entfernt: " + std::to_string(outcome.removed) + ".";
  if (outcome.complete()) return "Der letzte Import ist zurückgenommen. " + text;
  // An incomplete restore lists each path it left, one to a line.
  text += "\nNicht zurückgenommen (geändert oder nicht erreichbar):";
  for (const std::string& path : outcome.left) text += "\n" + path;
  return text;
}

}  // namespace

HostWindow::HostWindow(HostSession& session, platform::ui::desktop::DesktopUi& desktop,
                       std::ostream& err)
    : Fl_Double_Window(kWidth, kHeight, "Quorvane"),
      session_(session),
      desktop_(desktop),
      err_(err) {
  // The 20 pixels above the list hold its label, which sits on top.
  const int list_top = kPadding + 20;
  plugins_ = new Fl_Hold_Browser(kPadding, list_top, kListWidth, 150, "Plug-ins");
  plugins_->align(FL_ALIGN_TOP_LEFT);
  const int buttons_top = list_top + 150 + kPadding;
  // Two buttons share the list's width: (270 - 10) / 2 = 130 each, with padding between them.
  const int half = (kListWidth - kPadding) / 2;
  open_window_ = Button(kPadding, buttons_top, half, "Fenster öffnen");
  configure_ = Button(2 * kPadding + half, buttons_top, half, "Einstellungen");
  const int project_top = buttons_top + kButtonHeight + 2 * kPadding;
  open_project_ = Button(kPadding, project_top, half, "Projekt öffnen …");
  const int take_back_top = project_top + kButtonHeight + kPadding;
  take_back_import_ = Button(kPadding, take_back_top, kListWidth, "Letzten Import zurücknehmen …");
  project_ = new Fl_Box(kPadding, take_back_top + kButtonHeight + 4, kListWidth, 3 * kButtonHeight);
  project_->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  const int panel_left = 2 * kPadding + kListWidth + kPadding;
  const int status_top = kHeight - kPadding - kButtonHeight;
  // The faders as long as the window allows: a lighting person sets values exactly.
  dmx_ = new DmxPanel(
      panel_left, list_top, kWidth - panel_left - kPadding, status_top - kPadding - list_top,
      [this](int32_t channel, int32_t value) { SendDmx(channel, value); },
      [this](int32_t channel) { return session_.helper().dmx().Value(channel); });
  status_ = new Fl_Box(kPadding, status_top, kWidth - 2 * kPadding, kButtonHeight);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  status_->labelcolor(FL_DARK_RED);
  end();
  open_window_->callback(Clicked<&HostWindow::OpenSelectedWindow>, this);
  configure_->callback(Clicked<&HostWindow::ConfigureSelected>, this);
  open_project_->callback(Clicked<&HostWindow::ChooseProject>, this);
  take_back_import_->callback(Clicked<&HostWindow::TakeBackLastImport>, this);
  callback([](Fl_Widget* window, void*) {
    // A close that ClosingForEscape reports does nothing; any other close ends the plug-ins and
    // hides the window.
    if (!platform::ui::desktop::ClosingForEscape()) static_cast<HostWindow*>(window)->Close();
  });
  desktop_.set_run_listener([this](const platform::ui::Control* clicked) { ShowRun(clicked); });
  // Shows the open project and moves the faders to its media device's channels.
  ShowProject();
}

void HostWindow::LoadInstalledPlugins() {
  for (const std::string& name : InstalledPlugins()) {
    // Each plug-in loads in its own Act, so one that throws is left out of the list and the rest
    // still load. Act clears the status each time, so only the last load's failure can remain
    // visible.
    Act([&] {
      session_.Load(name);
      plugins_->add(name.c_str());
    });
  }
  // List lines count from 1 and 0 means no selection, so the first plug-in is selected when none
  // is.
  if (plugins_->size() > 0 && plugins_->value() == 0) plugins_->value(1);
}

void HostWindow::OpenProject(std::string_view base_filename) {
  session_.OpenProject(base_filename);
  ShowProject();
}

bool HostWindow::SelectPlugin(std::string_view name) {
  // The first line matching without regard to letter case is selected.
  for (int line = 1; line <= plugins_->size(); ++line) {
    if (EqualIgnoringCase(plugins_->text(line), name)) {
      plugins_->value(line);
      return true;
    }
  }
  return false;
}

// A status that was never set has no label, which reads as empty text.
std::string HostWindow::status() const { return status_->label() ? status_->label() : ""; }

// Clears the listener so the desktop no longer calls into a destroyed window.
HostWindow::~HostWindow() { desktop_.set_run_listener({}); }

void HostWindow::Close() {
  session_.TerminatePlugins([this](const LoadedPlugin& plugin, com::HRESULT hr) {
    // A plug-in that fails to end gets an error line on err_, and the window still hides.
    err_ << ErrorLine("term." + plugin.name(), hr) << '\n';
  });
  hide();
}

LoadedPlugin* HostWindow::SelectedPlugin() const {
  const int line = plugins_->value();
  if (line == 0) return nullptr;
  return &session_.Plugin(plugins_->text(line));
}

void HostWindow::OpenSelectedWindow() {
  Act([this] {
    if (const LoadedPlugin* plugin = SelectedPlugin()) plugin->ShowWindow();
  });
}

void HostWindow::ConfigureSelected() {
  Act([this] {
    const LoadedPlugin* plugin = SelectedPlugin();
    if (!plugin) return;
    com::VARIANT_BOOL result = com::VARIANT_FALSE;
    CheckCall(plugin->plugin().Configure(&result), "configure");
  });
}

void HostWindow::ChooseProject() {
  Act([this] {
    platform::ui::CommonDialog dialog;
    dialog.dialog_title = "Projekt öffnen";
    dialog.default_ext = "*.stg";
    dialog.filter = "Projekte (*.stg)|*.stg";
    dialog.init_dir = std::string(kHostFolder);
    dialog.flags = platform::ui::kFileMustExist;
    dialog.ShowOpen();
    // Without a chosen file the open project stays as it is.
    if (dialog.file_name.empty()) return;
    // The session is given the project's name without ".stg".
    OpenProject(WithoutStageExtension(dialog.file_name));
  });
}

void HostWindow::TakeBackLastImport() {
  namespace ui = platform::ui;
  Act([] {
    if (ui::MsgBox("Den letzten Import zurücknehmen? Was er ersetzt hat, kommt zurück; was er "
                   "neu gebracht hat, wird entfernt.",
                   ui::kYesNo | ui::kQuestion, kTakeBackTitle) != ui::kYes) {
      return;
    }
    std::ostringstream done;
    std::ostringstream problems;
    RestoreOutcome outcome;
    // Only a runtime_error gets its own box here; other exceptions reach Act and show in the
    // status.
    try {
      outcome = RestoreImport(std::nullopt, done, problems);
    } catch (const std::runtime_error& error) {
      ui::MsgBox(std::string("Der letzte Import kann nicht zurückgenommen werden: ") + error.what(),
                 ui::kCritical, kTakeBackTitle);
      return;
    }
    // A complete restore is shown as information, a partial one as critical.
    ui::MsgBox(OutcomeText(outcome), outcome.complete() ? ui::kInformation : ui::kCritical,
               kTakeBackTitle);
  });
}

void HostWindow::SendDmx(int32_t channel, int32_t value) {
  Act([&] {
    // Each plug-in that fails replaces the status line, so the last failure remains visible.
    session_.SendDmx(channel, value, [this](const LoadedPlugin& plugin, com::HRESULT hr) {
      SetStatus(ErrorLine("dmx." + plugin.name(), hr));
    });
  });
}

void HostWindow::Act(const std::function<void()>& action) {
  desktop_.RunUserEvent([&] {
    SetStatus("");
    try {
      action();
    } catch (const std::exception& error) {
      SetStatus(error.what());
    }
  });
}

void HostWindow::ShowProject() {
  const Project& project = session_.helper().project();
  const std::string text = project.base_filename.empty() ? std::string("Kein Projekt geöffnet")
                                                         : "Projekt: " + project.base_filename;
  project_->copy_label(text.c_str());
  dmx_->set_start_address(MediaStartAddress(project));
}

void HostWindow::ShowRun(const platform::ui::Control* clicked) {
  if (clicked == nullptr) {
    SetStatus("");
  } else {
    // The prefix names the plug-in only when the control's form is one of the plug-ins' windows.
    const std::string plugin = PluginOfWindow(clicked->owner());
    SetStatus((plugin.empty() ? "" : plugin + ": ") + ActivityOf(clicked->text()) + " läuft …");
  }
  Fl::flush();  // the host's loop waits until the run ends
}

std::string HostWindow::PluginOfWindow(const platform::ui::Form& form) const {
  for (const auto& plugin : session_.plugins()) {
    // Windows are matched by identity: the address of the described window's Form against the
    // owner form.
    try {
      const auto window = plugin->DescribedWindow("window");
      if (dynamic_cast<platform::ui::Form*>(window.Get()) == &form) return plugin->name();
    } catch (const std::exception&) {
      // a description that names no window owns none
    }
  }
  return "";
}

void HostWindow::SetStatus(const std::string& text) {
  // copy_label keeps a copy, since the text is temporary.
  status_->copy_label(text.c_str());
  status_->redraw();
}

}  // namespace qorv::host::gui
