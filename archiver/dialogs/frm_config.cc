/*
 * Builds the behaviour settings dialog as one static instance and moves three values between its
 * controls and the Settings section of the settings file. The constructor lays out the controls
 * and hooks their clicks. The music box enables or greys out the ask-where box, the other choices
 * only mark the dialog dirty, and the Pfade menu item opens the path dialog. On load the file is
 * bound, its values are shown and the dirty mark is reset. Saving goes through the base class,
 * which calls WriteSettings and then clears the mark.
 */
#include "archiver/dialogs/frm_config.h"

#include "archiver/dialogs/frm_path.h"
#include "archiver/support/mod_carrovan.h"
#include "platform/text/textcase.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;
using platform::textcase::EqualIgnoringCase;
using ui::ControlKind;

constexpr const char* kSection = "Settings";

// Any stored text other than "1", such as "0", "yes" or "", leaves the box unchecked.
int CheckedWhenOne(const std::string& stored) {
  return EqualIgnoringCase(stored, "1") ? ui::kChecked : ui::kUnchecked;
}

}  // namespace

frmConfig& frmConfig::Instance() {
  // A function-local static is built on the first call, and the same dialog with its wiring is
  // returned every time after.
  static frmConfig dialog;
  return dialog;
}

frmConfig::frmConfig()
    : SettingsDialog("frmConfig", "Einstellungen", 5475, 2265),
      fraVer(AddControl("fraVer", ControlKind::kFrame, "Verhalten", {0, 0, 5415, 1695}, 0)),
      chkWm(AddControl("chkWm", ControlKind::kCheckBox, "Musik exportieren", {120, 240, 3855, 255},
                       8, &fraVer)),
      chkAm(AddControl("chkAm", ControlKind::kCheckBox,
                       "Nachfragen wo Musik gespeichert werden soll", {120, 480, 4935, 375}, 1,
                       &fraVer)),
      lblFormat(AddControl("lblFormat", ControlKind::kLabel,
                           "Bevorzugt in folgendem Format exportieren:", {120, 960, 4215, 255}, 4,
                           &fraVer)),
      optZip(AddControl("optZip", ControlKind::kOptionButton, "Zip", {120, 1200, 615, 255}, 2,
                        &fraVer)),
      optBsdtar(AddControl("optBsdtar", ControlKind::kOptionButton, "Bzip2", {840, 1200, 855, 255},
                           3, &fraVer)),
      cmdSave(AddControl("cmdSave", ControlKind::kButton, "Speichern", {120, 1800, 1095, 375}, 5)),
      cmdAbort(
          AddControl("cmdAbort", ControlKind::kButton, "Abbrechen", {3000, 1800, 1095, 375}, 6)),
      cmdClose(
          AddControl("cmdClose", ControlKind::kButton, "Schliessen", {4200, 1800, 1095, 375}, 7)),
      mnuSettings(
          AddControl("mnuSettings", ControlKind::kMenu, "Einstellungen", {}, ui::kNoTabIndex)),
      mnuPath(AddControl("mnuPath", ControlKind::kMenuItem, "Pfade", {}, ui::kNoTabIndex,
                         &mnuSettings)) {
  set_min_max_buttons(false);
  chkWm.on_click = [this] { MusicExportClicked(); };
  // These three only record a change; the music box also needs the enable rule, so it is wired on
  // its own above.
  for (ui::Control* control : {&chkAm, &optZip, &optBsdtar}) {
    control->on_click = [this] { MarkDirty(); };
  }
  WireButtons(cmdSave, cmdAbort, cmdClose);
  mnuPath.on_click = [] { frmPath::Instance().Show(); };
}

// Showing the stored values clicks the controls; that is no change of the user's, and a
// missing file is created at once with what the dialog shows.
void frmConfig::OnLoad() {
  BindIniFile();
  ShowStoredSettings();
  if (modCarrovan::FileExists(IniFile.filename())) {
    MarkClean();
  } else {
    Save();
  }
}

void frmConfig::ShowStoredSettings() {
  // The default "1" shows music export as on when the key or the file is missing, and OnLoad then
  // writes that to a new file.
  chkWm.set_value(CheckedWhenOne(IniFile.GetIni(kSection, "export_music", "1")));
  // The enable state follows the value just set, before chkAm gets its own value, so with export
  // off the greyed box still shows its stored value.
  chkAm.set_enabled(chkWm.value() == ui::kChecked);
  chkAm.set_value(CheckedWhenOne(IniFile.GetIni(kSection, "ask_where_save_music", "1")));
  // A stored format other than bzip2, in any case, selects Zip; a missing key selects Bzip2.
  const bool bzip2 =
      EqualIgnoringCase(IniFile.GetIni(kSection, "preferred_fileformat", "bzip2"), "bzip2");
  (bzip2 ? optBsdtar : optZip).set_value(ui::kChecked);
}

// Applies the same rule as ShowStoredSettings: chkAm is enabled exactly while music export is
// checked.
void frmConfig::MusicExportClicked() {
  chkAm.set_enabled(chkWm.value() == ui::kChecked);
  MarkDirty();
}

void frmConfig::WriteSettings() {
  IniFile.SaveIni(kSection, "export_music", chkWm.value());
  IniFile.SaveIni(kSection, "ask_where_save_music", chkAm.value());
  // When neither option is checked, the stored preferred_fileformat keeps its old value.
  if (optZip.value() == ui::kChecked) {
    IniFile.SaveIni(kSection, "preferred_fileformat", "zip");
  } else if (optBsdtar.value() == ui::kChecked) {
    IniFile.SaveIni(kSection, "preferred_fileformat", "bzip2");
  }
}

}  // namespace qorv::carrovan
