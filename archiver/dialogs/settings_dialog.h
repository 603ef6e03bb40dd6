#pragma once

#include <string>

#include "archiver/support/cls_ini.h"
#include "platform/ui/form.h"

namespace qorv::carrovan {

// What the two settings dialogs share: the settings file bound on each load, the record of
// unsaved changes, and the save, cancel and close buttons with the question before closing.
class SettingsDialog : public platform::ui::Form {
 public:
  bool Dirty() const { return dirty_; }

 protected:
  using Form::Form;

  // Makes IniFile anew on the plug-in's settings file.
  void BindIniFile();
  // Writes the controls to the file; Save clears Dirty afterwards.
  virtual void WriteSettings() = 0;

  void Save();
  void MarkDirty() { dirty_ = true; }
  void MarkClean() { dirty_ = false; }
  // "Speichern" saves, "Abbrechen" closes without saving, "Schliessen" closes and asks
  // first when there are unsaved changes.
  void WireButtons(platform::ui::Control& save, platform::ui::Control& abort,
                   platform::ui::Control& close);

  clsIni IniFile;

 private:
  void CloseAskingToSave();

  bool dirty_ = false;
};

}  // namespace qorv::carrovan
