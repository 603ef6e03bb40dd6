#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archiver/dialogs/settings_dialog.h"
#include "platform/ui/common_dialog.h"

namespace qorv::carrovan {

// "Pfadeinstellungen": where the six console tools lie. Each tool has a row of a label
// (lblZip), a text box (txtPathzip) and a browse button (cmdZip); the label turns green
// while the text names an existing file and red otherwise. One dialog for the plug-in's
// life; opening it while it is open shows it as it stands.
class frmPath : public SettingsDialog {
 public:
  static frmPath& Instance();

  platform::ui::Control& l_path;
  platform::ui::Control& fraCompUtil;
  platform::ui::Control& fraMusic;
  platform::ui::Control& cmdSave;
  platform::ui::Control& cmdAbort;
  platform::ui::Control& cmdClose;
  platform::ui::CommonDialog dlgOpen;

  // The folder in which the next browse starts.
  const std::string& LastPath() const { return last_path_; }

  // The path up to and including its last backslash; "" when it has none.
  static std::string FolderOf(const std::string& full_path);

 protected:
  void OnLoad() override;
  void WriteSettings() override;

 private:
  struct ToolRow {
    std::string key;  // in section Paths, also the tool's name
    platform::ui::Control* label;
    platform::ui::Control* text_box;
  };

  frmPath();
  void AddToolRows();
  void CheckToolPaths();
  // The chosen file, or nullopt when the dialog was cancelled or could not be shown.
  std::optional<std::string> BrowseForTool(const std::string& exe_name);
  void Browse(const ToolRow& row);

  // In the order the file stores them: zip, unzip, bsdtar, tr, cat, sed.
  std::vector<ToolRow> rows_;
  std::string last_path_;
};

}  // namespace qorv::carrovan
