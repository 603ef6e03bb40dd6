#include "archiver/export/music_export.h"

#include <fstream>

#include "archiver/export/staging_tree.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_output.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/ui/msgbox.h"
#include "platform/winpath.h"

namespace qorv::carrovan::music_export {
namespace ui = platform::ui;

std::string TrackListCommandLine(const TrackListTools& tools, std::string_view base_filename) {
  return "cmd.exe /c " + tools.cat_short_path + " \"" + std::string(base_filename) +
         ".TrackList\" | \"" + tools.tr_path + "\" -cd [:print:]";
}

std::vector<MusicReference> ReadTrackReferences(const TrackListTools& tools,
                                                const OpenProject& project) {
  if (!project.is_open()) return {};
  int status = kNotStarted;
  const std::string text =
      RunAndCaptureBytes(TrackListCommandLine(tools, project.base_filename), true, false, &status);
  // The failure text of a command that never started is no track list.
  if (status == kNotStarted) return {};
  return ScanTrackList(text);
}

void ReportUnparsedReferences(const std::vector<MusicReference>& references) {
  for (const MusicReference& reference : references) {
    if (reference.parsed) continue;
    ui::MsgBox(
        "Konnte folgenden Pfad nicht parsen: " + reference.path + " Bitte im Quorvane Forum posten",
        ui::kOkOnly | ui::kCritical, "Ungültiger Pfad");
  }
}

void AppendToTracksFile(const std::vector<MusicReference>& references) {
  std::string lines;
  for (const MusicReference& reference : references) {
    lines += platform::codepage::Utf8ToAnsi(reference.path) + "\r\n";
  }
  const std::string file = archive_layout::StagingRoot() + std::string(archive_layout::kTracksFile);
  std::ofstream out(platform::winpath::ToHost(file), std::ios::binary | std::ios::app);
  out << lines;
  if (!out.flush()) throw platform::Error(platform::kPathFileAccess, "cannot write " + file);
}

std::string MusicFileOf(const MusicReference& reference, const OpenProject& project) {
  return reference.path.starts_with('.') ? project.folder + reference.path : reference.path;
}

void CopyMusicFiles(const std::vector<std::string>& music_files) {
  for (const std::string& file : music_files) {
    staging_tree::CopyInto(file, archive_layout::kMusicFolder, staging_tree::FileNameOf(file));
  }
}

}  // namespace qorv::carrovan::music_export
