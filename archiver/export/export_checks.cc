/*
 * Runs the checks an export needs before anything is gathered and returns them as an ExportPlan.
 * PlanExport keeps a fixed order. The settings file must exist, then the save dialog is prefilled
 * from it and shown. The chosen path must be a Windows path, have a packer for its extension and
 * lie outside the staging root. Last, the packer's tool and, when music export is on, tr, cat and
 * sed must be configured. The first failing step tells the user and stops; a cancel stops quietly
 * and other dialog errors are rethrown.
 */
#include "archiver/export/export_checks.h"

#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_carrovan.h"
#include "platform/error.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/text/textcase.h"
#include "platform/ui/msgbox.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;

// Positions in dlgSave's filter list that are picked for bzip2 and for zip.
constexpr int kBsdtarFilter = 1;
constexpr int kZipFilter = 2;

void Inform(const std::string& prompt, const char* title) {
  ui::MsgBox(prompt, ui::kOkOnly | ui::kInformation, title);
}

void Refuse(const std::string& prompt) {
  ui::MsgBox(prompt, ui::kOkOnly | ui::kCritical, "Fehler");
}

void PrepareSaveDialog(const clsIni& settings, ui::CommonDialog& dlgSave,
                       const OpenProject& project) {
  const std::string format = settings.GetIni("Settings", "preferred_fileformat", "bzip2");
  // If neither value matches, filter_index stays as it was. Matching ignores case, so "ZIP"
  // selects the zip filter.
  if (platform::textcase::EqualIgnoringCase(format, "bzip2")) dlgSave.filter_index = kBsdtarFilter;
  if (platform::textcase::EqualIgnoringCase(format, "zip")) dlgSave.filter_index = kZipFilter;
  dlgSave.init_dir = platform::environ::GetVariable("SystemDrive") + "\\";
  dlgSave.file_name = "QorvProject_" + project.name;
}

std::optional<std::string> AskForArchivePath(ui::CommonDialog& dlgSave) {
  try {
    dlgSave.ShowSave();
  } catch (const platform::Error& error) {
    // Only a cancel becomes nullopt; any other dialog error propagates to the caller.
    if (error.number() == platform::kDialogCancelled) return std::nullopt;
    throw;
  }
  return dlgSave.file_name;
}

// The archive would be packed into itself and removed with the tree.
bool IsInsideStagingTree(const std::string& archive_path) {
  namespace textcase = platform::textcase;
  // Both sides are normalized and case-folded so that spellings differing only in letter case
  // compare equal.
  const std::string root =
      textcase::Fold(platform::winpath::Normalize(archive_layout::StagingRoot()));
  return textcase::Fold(platform::winpath::Normalize(archive_path)).starts_with(root);
}

// False for a path with a name Windows cannot hold (such as one with a double quote): on a
// command line it would end its quotes early and hand the rest to other arguments.
bool IsWindowsPath(const std::string& path) {
  try {
    platform::winpath::ToHost(path);
    return true;
  } catch (const platform::Error& error) {
    // Only a bad-file-name error means "not a Windows path"; any other error from ToHost still
    // counts as a valid path.
    return error.number() != platform::kBadFileName;
  }
}

// A path that is not a Windows path counts as not configured.
std::optional<std::string> ConfiguredTool(const clsIni& settings, std::string_view tool) {
  // An empty value covers both a missing key and a blank text box.
  std::string path = settings.GetIni("Paths", tool, "");
  if (path.empty() || !IsWindowsPath(path)) {
    Inform("Bitte Pfad für " + std::string(tool) + " anpassen", "Exe nicht gefunden");
    return std::nullopt;
  }
  return path;
}

// cat stands unquoted on cmd.exe's line, where these characters would chain or redirect
// commands.
bool CanStandUnquoted(std::string_view path) {
  // For example, a short path containing & is refused because cmd.exe would split the command
  // there.
  return path.find_first_of("&<>^|") == std::string_view::npos;
}

// Music export needs tr, cat and sed configured, checked in this order.
std::optional<music_export::TrackListTools> CheckMusicTools(const clsIni& settings) {
  std::optional<std::string> tr = ConfiguredTool(settings, "tr");
  if (!tr) return std::nullopt;
  std::optional<std::string> cat = ConfiguredTool(settings, "cat");
  if (!cat) return std::nullopt;
  // The short form is what goes on the command line, so that is the form tested for these
  // characters.
  const std::string cat_short_path = modCarrovan::ShortPath(*cat);
  if (!CanStandUnquoted(cat_short_path)) {
    Inform("Bitte Pfad für cat anpassen", "Exe nicht gefunden");
    return std::nullopt;
  }
  // sed's path is only checked here; the plan does not keep it.
  if (!ConfiguredTool(settings, "sed")) return std::nullopt;
  return music_export::TrackListTools{cat_short_path, *tr};
}

}  // namespace

std::optional<ExportPlan> PlanExport(const clsIni& settings, ui::CommonDialog& dlgSave,
                                     const OpenProject& project) {
  if (!modCarrovan::FileExists(settings.filename())) {
    Inform("Bitte erst das Plugin konfigurieren", "Fehler");
    return std::nullopt;
  }
  PrepareSaveDialog(settings, dlgSave, project);
  ExportPlan plan;
  std::optional<std::string> archive_path = AskForArchivePath(dlgSave);
  if (!archive_path) return std::nullopt;
  plan.archive_path = *archive_path;
  if (!IsWindowsPath(plan.archive_path)) {
    Refuse("Ungültiger Dateiname, bitte einen anderen wählen");
    return std::nullopt;
  }
  // The unsupported-extension test comes before the staging-root test, so it gets its own message.
  std::optional<packing::Packer> packer = packing::PackerFor(plan.archive_path);
  if (!packer) {
    Refuse("Bitte als .tar.bz2 oder .zip speichern");
    return std::nullopt;
  }
  if (IsInsideStagingTree(plan.archive_path)) {
    Refuse("Das Archiv darf nicht im Zwischenordner " + archive_layout::StagingRoot() +
           " liegen, bitte einen anderen Ort wählen");
    return std::nullopt;
  }
  plan.packer = *packer;
  std::optional<std::string> packer_path = ConfiguredTool(settings, packing::ToolName(*packer));
  if (!packer_path) return std::nullopt;
  plan.packer_short_path = modCarrovan::ShortPath(*packer_path);
  // Only the exact text "1" turns music on, and a missing key defaults to on.
  if (settings.GetIni("Settings", "export_music", "1") == "1") {
    plan.music = CheckMusicTools(settings);
    if (!plan.music) return std::nullopt;
  }
  return plan;
}

}  // namespace qorv::carrovan
