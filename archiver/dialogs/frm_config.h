#pragma once

#include "archiver/dialogs/settings_dialog.h"

namespace qorv::carrovan {

// "Einstellungen": the behaviour settings (music in exports, asking where imported music
// goes, the preferred archive type). One dialog for the plug-in's life; opening it while
// it is open shows it as it stands.
class frmConfig : public SettingsDialog {
 public:
  static frmConfig& Instance();

  platform::ui::Control& fraVer;
  platform::ui::Control& chkWm;
  platform::ui::Control& chkAm;
  platform::ui::Control& lblFormat;
  platform::ui::Control& optZip;
  platform::ui::Control& optBsdtar;
  platform::ui::Control& cmdSave;
  platform::ui::Control& cmdAbort;
  platform::ui::Control& cmdClose;
  platform::ui::Control& mnuSettings;
  platform::ui::Control& mnuPath;

 protected:
  void OnLoad() override;
  void WriteSettings() override;

 private:
  frmConfig();
  void ShowStoredSettings();
  void MusicExportClicked();
};

}  // namespace qorv::carrovan
