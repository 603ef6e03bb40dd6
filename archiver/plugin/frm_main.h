#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archiver/support/cls_ini.h"
#include "contract/com_object.h"
#include "contract/external_window.h"
#include "contract/qorv_tool.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"

namespace qorv::carrovan {

// The plug-in's tool window with its two commands. The host drives it through IQorvTool
// and IExternalWindow; there is one for the plug-in's whole life.
class frmMain : public com::ComObject<com::IQorvTool, com::IExternalWindow>,
                public platform::ui::Form {
 public:
  // The one window, created by the first call.
  static com::ComPtr<frmMain> Instance();

  com::HRESULT ClearProjectData() override;
  com::HRESULT LoadProjectData() override;
  com::HRESULT SaveProjectData() override;
  com::HRESULT AskToSaveProjectData(com::VARIANT_BOOL* result) override;
  com::HRESULT put_ViewMode(int32_t mode) override;

  com::HRESULT get_isOpen(com::VARIANT_BOOL* open) override;
  com::HRESULT loadWindow(com::VARIANT_BOOL* result) override;
  com::HRESULT unloadWindow(com::VARIANT_BOOL* result) override;
  com::HRESULT hideWindow(com::VARIANT_BOOL* result) override;
  com::HRESULT showWindow(com::VARIANT_BOOL* result) override;
  com::HRESULT get_WindowState(int32_t* state) override;
  com::HRESULT put_WindowState(int32_t state) override;

  // The short form of a tool's configured path, for the commands' command lines.
  std::string ShortPath(const std::string& long_path) const;

  platform::ui::Control& cmdImport;
  platform::ui::Control& cmdExport;
  platform::ui::CommonDialog dlgSave;
  platform::ui::CommonDialog dlgOpen;

  // Bound anew on each load.
  clsIni IniFile;
  std::vector<std::string> Separators;

 protected:
  void OnLoad() override;

 private:
  frmMain();

  // A separator with a backslash in front, for the commands' search patterns.
  std::string EscapeChar(const std::string& piece) const;
  // A form of this window's name is among the loaded forms.
  bool IsLoaded() const;
  // Runs one of the window's commands. The window stays blocked while it runs: a click
  // that arrives while the host's pending messages are processed starts nothing.
  void RunCommand(const std::function<void()>& command);

  bool command_running_ = false;
};

}  // namespace qorv::carrovan
