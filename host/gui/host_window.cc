#include "host/gui/host_window.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "host/prefix/host_layout.h"
#include "host/script/contract_error.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"
#include "platform/ui/common_dialog.h"

namespace qorv::host::gui {
namespace {

namespace fs = std::filesystem;
using platform::textcase::EqualIgnoringCase;

constexpr int kWidth = 600;
constexpr int kHeight = 330;
constexpr int kPadding = 10;
constexpr int kButtonHeight = 25;
constexpr int kListWidth = 270;
constexpr int32_t kFirstChannel = 1;
constexpr std::string_view kMediaDeviceType = "VidmoorPlugin";
constexpr std::string_view kStageExtension = ".stg";

// The start address of the project's first media device, else channel 1.
int32_t MediaStartAddress(const Project& project) {
  for (const Device& device : project.devices) {
    if (device.device_type == kMediaDeviceType) return device.start_address;
  }
  return kFirstChannel;
}

std::string WithoutStageExtension(const std::string& stage_file) {
  const size_t stem = stage_file.size() - std::min(stage_file.size(), kStageExtension.size());
  const bool has_extension = EqualIgnoringCase(stage_file.substr(stem), kStageExtension);
  return has_extension ? stage_file.substr(0, stem) : stage_file;
}

Fl_Button* Button(int x, int y, int width, const char* caption) {
  return new Fl_Button(x, y, width, kButtonHeight, caption);
}

template <auto kAction>
void Clicked(Fl_Widget*, void* window) {
  auto* self = static_cast<HostWindow*>(window);
  (self->*kAction)();
}

}  // namespace

HostWindow::HostWindow(HostSession& session, platform::ui::desktop::DesktopUi& desktop)
    : Fl_Double_Window(kWidth, kHeight, "Quorvane"), session_(session), desktop_(desktop) {
  const int list_top = kPadding + 20;
  plugins_ = new Fl_Hold_Browser(kPadding, list_top, kListWidth, 150, "Plug-ins");
  plugins_->align(FL_ALIGN_TOP_LEFT);
  const int buttons_top = list_top + 150 + kPadding;
  const int half = (kListWidth - kPadding) / 2;
  open_window_ = Button(kPadding, buttons_top, half, "Fenster öffnen");
  configure_ = Button(2 * kPadding + half, buttons_top, half, "Einstellungen");
  const int project_top = buttons_top + kButtonHeight + 2 * kPadding;
  open_project_ = Button(kPadding, project_top, half, "Projekt öffnen …");
  project_ =
      new Fl_Box(kPadding, project_top + kButtonHeight + 4, kWidth - 2 * kPadding, kButtonHeight);
  project_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  const int panel_left = 2 * kPadding + kListWidth + kPadding;
  dmx_ = new DmxPanel(
      panel_left, list_top, kWidth - panel_left - kPadding, project_top - list_top,
      [this](int32_t channel, int32_t value) { SendDmx(channel, value); },
      [this](int32_t channel) { return session_.helper().dmx().Value(channel); });
  status_ = new Fl_Box(kPadding, kHeight - kPadding - kButtonHeight, kWidth - 2 * kPadding,
                       kButtonHeight);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  status_->labelcolor(FL_DARK_RED);
  end();
  open_window_->callback(Clicked<&HostWindow::OpenSelectedWindow>, this);
  configure_->callback(Clicked<&HostWindow::ConfigureSelected>, this);
  open_project_->callback(Clicked<&HostWindow::ChooseProject>, this);
  ShowProject();
}

void HostWindow::LoadInstalledPlugins() {
  for (const std::string& name : InstalledPlugins()) {
    Act([&] {
      session_.Load(name);
      plugins_->add(name.c_str());
    });
  }
  if (plugins_->size() > 0 && plugins_->value() == 0) plugins_->value(1);
}

void HostWindow::OpenProject(std::string_view base_filename) {
  session_.OpenProject(base_filename);
  ShowProject();
}

bool HostWindow::SelectPlugin(std::string_view name) {
  for (int line = 1; line <= plugins_->size(); ++line) {
    if (EqualIgnoringCase(plugins_->text(line), name)) {
      plugins_->value(line);
      return true;
    }
  }
  return false;
}

std::string HostWindow::status() const { return status_->label() ? status_->label() : ""; }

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
    if (dialog.file_name.empty()) return;
    OpenProject(WithoutStageExtension(dialog.file_name));
  });
}

void HostWindow::SendDmx(int32_t channel, int32_t value) {
  Act([&] {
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

void HostWindow::SetStatus(const std::string& text) {
  status_->copy_label(text.c_str());
  status_->redraw();
}

}  // namespace qorv::host::gui
