/*
 * Builds the path settings dialog as one static instance. The constructor makes the frames and
 * buttons, and a table adds one row of label, text box and browse button per tool. Each row's key
 * is both the tool's name and its key in section Paths, so loading and writing walk rows_ in table
 * order. Editing a text box or browsing marks the dialog dirty and recolours every label. A browse
 * also moves the starting folder, which is saved to Settings as path_lastpath.
 */
#include "archiver/dialogs/frm_path.h"

#include "archiver/support/mod_carrovan.h"
#include "platform/error.h"
#include "platform/processes/environ.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;
using ui::ControlKind;

constexpr const char* kPathsSection = "Paths";

// Where each tool's row sits and its place in the tab order.
struct RowDesign {
  const char* tool;
  const char* label_name;
  const char* text_box_name;
  const char* button_name;
  bool music;  // in the frame of the music tools, else of the compression tools
  int top;
  int label_width;
  int text_box_height;
  int label_tab;
  int text_box_tab;
  int button_tab;
};

// Tops step by 480 within each frame. These tab numbers, together with the frames' (8, 12, 15) and
// the buttons' (9 to 11), cover 0 to 23 once each.
constexpr RowDesign kRowDesigns[] = {
    {"zip", "lblZip", "txtPathzip", "cmdZip", false, 600, 255, 375, 13, 1, 5},
    {"unzip", "lblUnzip", "txtPathunzip", "cmdUnzip", false, 1080, 495, 405, 21, 22, 23},
    {"bsdtar", "lblBsdtar", "txtPathbsdtar", "cmdBsdtar", false, 1560, 495, 375, 14, 2, 6},
    {"tr", "lblTr", "txtPathtr", "cmdTr", true, 2640, 255, 375, 16, 0, 4},
    {"cat", "lblCat", "txtPathcat", "cmdCat", true, 3120, 375, 375, 17, 3, 7},
    {"sed", "lblSed", "txtPathsed", "cmdSed", true, 3600, 375, 375, 18, 19, 20},
};

// Rebuilt on each load, so the title, file name and folder set by an earlier browse do not carry
// over. Because cancel_error is set, a cancel comes back as a thrown error.
ui::CommonDialog OpenDialogDesign() {
  ui::CommonDialog dialog;
  dialog.default_ext = "*.exe";
  dialog.filter = "ausführebare Dateien (*.exe)|*.exe|Alle Dateinen (*.*)|*.**";
  dialog.cancel_error = true;
  return dialog;
}

}  // namespace

frmPath& frmPath::Instance() {
  static frmPath dialog;
  return dialog;
}

frmPath::frmPath()
    : SettingsDialog("frmPath", "Pfadeinstellungen", 8715, 4920),
      l_path(AddControl("l_path", ControlKind::kFrame, "Pfade", {0, 0, 8655, 4335}, 8)),
      fraCompUtil(AddControl("fraCompUtil", ControlKind::kFrame, "Kompressions Utilities",
                             {120, 240, 8415, 1935}, 12, &l_path)),
      fraMusic(AddControl("fraMusic", ControlKind::kFrame, "Utilitys benötigt für Musik",
                          {120, 2280, 8415, 1935}, 15, &l_path)),
      cmdSave(AddControl("cmdSave", ControlKind::kButton, "Speichern", {120, 4440, 975, 375}, 9)),
      cmdAbort(
          AddControl("cmdAbort", ControlKind::kButton, "Abbrechen", {6480, 4440, 975, 375}, 10)),
      cmdClose(
          AddControl("cmdClose", ControlKind::kButton, "Schliessen", {7560, 4440, 975, 375}, 11)),
      dlgOpen(OpenDialogDesign()) {
  set_min_max_buttons(false);
  AddToolRows();
  // txtPathtr exists only once AddToolRows has run, so this lookup must follow it.
  ui::Control& tr_text_box = *FindControl("txtPathtr");
  tr_text_box.set_tool_tip("Wird benötig wenn Musik exportiert werden soll");
  tr_text_box.SaveAsDesignState();
  WireButtons(cmdSave, cmdAbort, cmdClose);
}

void frmPath::AddToolRows() {
  for (const RowDesign& design : kRowDesigns) {
    ui::Control* frame = design.music ? &fraMusic : &fraCompUtil;
    // The label's caption is the tool's own name, for example "zip".
    ToolRow row{
        design.tool,
        &AddControl(design.label_name, ControlKind::kLabel, design.tool,
                    {360, design.top, design.label_width, 255}, design.label_tab, frame),
        &AddControl(design.text_box_name, ControlKind::kTextBox, "",
                    {960, design.top, 6015, design.text_box_height}, design.text_box_tab, frame)};
    ui::Control& browse = AddControl(design.button_name, ControlKind::kButton, "Durchsuchen",
                                     {7080, design.top, 1215, 375}, design.button_tab, frame);
    row.text_box->on_change = [this] {
      MarkDirty();
      CheckToolPaths();
    };
    // The index is captured instead of a reference because a later push_back may reallocate rows_
    // and leave a reference dangling.
    browse.on_click = [this, index = rows_.size()] { Browse(rows_[index]); };
    rows_.push_back(std::move(row));
  }
}

void frmPath::OnLoad() {
  dlgOpen = OpenDialogDesign();
  // Assigns the flags outright, replacing any the fresh design held.
  dlgOpen.flags = ui::kFileMustExist;
  BindIniFile();
  // Shares the Settings section with the other dialog. Without a stored value, browsing starts in
  // the user's personal folder.
  last_path_ = IniFile.GetIni("Settings", "path_lastpath",
                              modCarrovan::SpecialFolderPath(platform::environ::kCsidlPersonal));
  dlgOpen.init_dir = last_path_;
  for (const ToolRow& row : rows_)
    row.text_box->set_text(IniFile.GetIni(kPathsSection, row.key, ""));
  CheckToolPaths();
  // Comes last so that change events raised while the boxes are filled do not leave the dialog
  // dirty.
  MarkClean();
}

void frmPath::CheckToolPaths() {
  for (const ToolRow& row : rows_) {
    row.label->set_fore_color(modCarrovan::NamesAFile(row.text_box->text()) ? ui::kColorGreen
                                                                            : ui::kColorRed);
  }
}

// The exe name both titles the dialog and prefills its file name, and each call starts again in
// last_path_.
std::optional<std::string> frmPath::BrowseForTool(const std::string& exe_name) {
  dlgOpen.dialog_title = "Ort für " + exe_name + " angeben";
  dlgOpen.file_name = exe_name;
  dlgOpen.init_dir = last_path_;
  try {
    dlgOpen.ShowOpen();
  } catch (const platform::Error&) {
    return std::nullopt;
  }
  return dlgOpen.file_name;
}

void frmPath::Browse(const ToolRow& row) {
  const auto chosen = BrowseForTool(row.key + ".exe");
  if (!chosen) return;
  row.text_box->set_text(*chosen);
  CheckToolPaths();
  MarkDirty();
  // For example, choosing C:\tools\zip.exe makes the next browse start in C:\tools\.
  last_path_ = FolderOf(*chosen);
}

void frmPath::WriteSettings() {
  // last_path_ is stored only with a save, so a browse folder outlives the session only when the
  // user saves.
  IniFile.SaveIni("Settings", "path_lastpath", last_path_);
  for (const ToolRow& row : rows_) IniFile.SaveIni(kPathsSection, row.key, row.text_box->text());
}

std::string frmPath::FolderOf(const std::string& full_path) {
  const auto last_backslash = full_path.rfind('\\');
  // Keeps the trailing backslash: C:\bin\sed.exe gives C:\bin\. A bare sed.exe gives "", and
  // forward slashes are not looked for.
  return last_backslash == std::string::npos ? "" : full_path.substr(0, last_backslash + 1);
}

}  // namespace qorv::carrovan
