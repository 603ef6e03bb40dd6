/*
 * Holds what both settings dialogs share: a clsIni bound anew to the plug-in's settings file,
 * saving through the subclass's WriteSettings, and a close that asks first when changes are
 * unsaved.
 */
#include "archiver/dialogs/settings_dialog.h"

#include "archiver/plugin/settings_file.h"
#include "platform/ui/msgbox.h"

namespace qorv::carrovan {

namespace ui = platform::ui;

void SettingsDialog::BindIniFile() {
  IniFile = clsIni();
  IniFile.set_filename(SettingsFilePath());
}

void SettingsDialog::Save() {
  WriteSettings();
  MarkClean();
}

void SettingsDialog::WireButtons(ui::Control& save, ui::Control& abort, ui::Control& close) {
  save.on_click = [this] { Save(); };
  abort.on_click = [this] { Unload(); };
  close.on_click = [this] { CloseAskingToSave(); };
}

void SettingsDialog::CloseAskingToSave() {
  if (dirty_) {
    switch (ui::MsgBox("Änderungen sind nicht gespeichert, soll gespeichert werden",
                       ui::kYesNoCancel | ui::kQuestion, "Änderungen speichern?")) {
      case ui::kYes:
        Save();
        break;
      case ui::kNo:
        break;
      // Cancel, or dismissing the box, keeps the dialog open with its changes and skips Unload.
      default:
        return;
    }
  }
  Unload();
}

}  // namespace qorv::carrovan
