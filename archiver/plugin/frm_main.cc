/*
 * Builds the tool window with its Import and Export buttons and its two file dialogs, and
 * implements the host's window interfaces on top of the form. Each click goes through RunCommand,
 * so only one command runs at a time. OnLoad rebinds the dialogs, the settings file and the
 * separators each time the form loads. The host's calls run through GuardedAnswer or GuardedCall,
 * and the window operations answer False.
 */
#include "archiver/plugin/frm_main.h"

#include <limits>

#include "archiver/export/export_command.h"
#include "archiver/import/project_import.h"
#include "archiver/plugin/qorv_helper.h"
#include "archiver/plugin/settings_file.h"
#include "archiver/support/mod_carrovan.h"
#include "contract/guarded_call.h"
#include "platform/error.h"

namespace qorv::carrovan {

using com::HRESULT;
using com::S_OK;

namespace {

namespace ui = platform::ui;
using com::VARIANT_BOOL;
using com::VARIANT_FALSE;

constexpr const char* kArchiveFilter =
    "BZip2 komprimiertes Archiv (*.tar.bz2)|*.tar.bz2|Zip komprimiertes Archiv (*.zip)|*.zip";

ui::CommonDialog SaveDialogDesign() {
  ui::CommonDialog dialog;
  dialog.default_ext = "*.tar.bz2";
  dialog.dialog_title = "Zielort wählen";
  dialog.filter = kArchiveFilter;
  dialog.init_dir = "C:\\";
  dialog.cancel_error = true;
  return dialog;
}

ui::CommonDialog OpenDialogDesign() {
  ui::CommonDialog dialog;
  dialog.default_ext = "*.bz2";
  dialog.filter = kArchiveFilter;
  dialog.init_dir = "c:\\";
  dialog.cancel_error = true;
  return dialog;
}

// A window operation of the host: runs it and answers False.
template <typename Action>
HRESULT AnswerFalse(VARIANT_BOOL* result, Action&& action) {
  // The action's work is done before False is returned.
  return com::GuardedAnswer(result, [&] {
    action();
    return VARIANT_FALSE;
  });
}

}  // namespace

com::ComPtr<frmMain> frmMain::Instance() {
  // A function-local static, created on the first call and shared for the rest of the process.
  static const com::ComPtr<frmMain> window(new frmMain);
  return window;
}

frmMain::frmMain()
    : Form("frmMain", "Projekt imporieren/exportieren", 2535, 615),
      cmdImport(AddControl("cmdImport", ui::ControlKind::kButton, "Importieren",
                           {120, 120, 1095, 375}, 0)),
      cmdExport(AddControl("cmdExport", ui::ControlKind::kButton, "Exportieren",
                           {1320, 120, 1095, 375}, 1)),
      dlgSave(SaveDialogDesign()),
      dlgOpen(OpenDialogDesign()) {
  // The button handlers capture this; the window is the single static instance.
  set_min_max_buttons(false);
  cmdExport.on_click = [this] {
    // The helper is read at click time, so the one kept by the latest Init is used.
    RunCommand([this] { ExportProject(IniFile, dlgSave, QorvHelper().Get()); });
  };
  // A new ProjectImport is made for each click and runs to its end inside RunCommand.
  cmdImport.on_click = [this] { RunCommand([this] { ProjectImport(*this).Run(); }); };
}

void frmMain::RunCommand(const std::function<void()>& command) {
  // A click that arrives while a command runs is dropped, not queued.
  if (command_running_) return;
  command_running_ = true;
  // The guard's destructor clears the flag even when the command throws, so the buttons never stay
  // blocked.
  struct Unblock {
    bool& running;
    ~Unblock() { running = false; }
  } unblock{command_running_};
  command();
}

void frmMain::OnLoad() {
  dlgSave = SaveDialogDesign();
  dlgOpen = OpenDialogDesign();
  // The ini object is rebuilt and then pointed at the settings file, so nothing from an earlier
  // load remains.
  IniFile = clsIni();
  IniFile.set_filename(SettingsFilePath());
  Separators = modCarrovan::DefaultSeparators();
}

std::string frmMain::ShortPath(const std::string& long_path) const {
  return modCarrovan::ShortPath(long_path);
}

std::string frmMain::EscapeChar(const std::string& piece) const {
  return modCarrovan::EscapeChar(piece, Separators);
}

// Whether the window is loaded is looked up by name among the loaded forms, not tracked in a
// field.
bool frmMain::IsLoaded() const { return ui::FindLoadedForm(name()) != nullptr; }

HRESULT frmMain::ClearProjectData() { return S_OK; }

HRESULT frmMain::LoadProjectData() { return S_OK; }

HRESULT frmMain::SaveProjectData() { return S_OK; }

HRESULT frmMain::AskToSaveProjectData(VARIANT_BOOL* result) {
  // Nothing is saved; the host is answered False.
  return AnswerFalse(result, [] {});
}

HRESULT frmMain::put_ViewMode(int32_t) { return S_OK; }

HRESULT frmMain::get_isOpen(VARIANT_BOOL* open) {
  return com::GuardedAnswer(open, [this] { return com::ToVariantBool(IsLoaded()); });
}

HRESULT frmMain::loadWindow(VARIANT_BOOL* result) {
  return AnswerFalse(result, [this] {
    // Loads only when not yet loaded, so a repeated loadWindow does nothing.
    if (!IsLoaded()) Load();
  });
}

HRESULT frmMain::unloadWindow(VARIANT_BOOL* result) {
  return AnswerFalse(result, [this] {
    if (IsLoaded()) Unload();
  });
}

HRESULT frmMain::hideWindow(VARIANT_BOOL* result) {
  // Hides without checking, unlike showWindow, which acts only on a loaded form.
  return AnswerFalse(result, [this] { Hide(); });
}

HRESULT frmMain::showWindow(VARIANT_BOOL* result) {
  return AnswerFalse(result, [this] {
    if (IsLoaded()) Show();
  });
}

HRESULT frmMain::get_WindowState(int32_t* state) {
  return com::GuardedAnswer(state, [this] { return static_cast<int32_t>(window_state()); });
}

HRESULT frmMain::put_WindowState(int32_t state) {
  return com::GuardedCall([this, state] {
    // Values outside the 16-bit range, such as 40000, are rejected with an overflow error before
    // set_window_state sees them.
    if (state < std::numeric_limits<int16_t>::min() ||
        state > std::numeric_limits<int16_t>::max()) {
      throw platform::Error(platform::kOverflow, "window state out of range");
    }
    set_window_state(state);
  });
}

}  // namespace qorv::carrovan
