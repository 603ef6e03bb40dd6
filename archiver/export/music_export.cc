#include "archiver/export/music_export.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "archiver/export/staging_tree.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_output.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/ui/msgbox.h"
#include "platform/unique_fd.h"
#include "platform/winpath.h"

namespace qorv::carrovan::music_export {
namespace ui = platform::ui;

std::string TrackListCommandLine(const TrackListTools& tools, std::string_view base_filename) {
  return "cmd.exe /c " + tools.cat_short_path + " \"" + std::string(base_filename) +
         ".TrackList\" | \"" + tools.tr_path + "\" -cd [:print:]";
}

std::vector<MusicReference> ReadTrackReferences(const TrackListTools& tools,
                                                const OpenProject& project) {
  // Without a cat the line would start the track list itself as a program.
  if (!project.is_open() || tools.cat_short_path.empty()) return {};
  int status = kNotStarted;
  const std::string text =
      RunAndCaptureBytes(TrackListCommandLine(tools, project.base_filename), true, false, &status);
  // The failure text of a command that never started is no track list.
  if (status == kNotStarted) return {};
  return ScanTrackList(text);
}

// One box, for the first: a track list may hold any number of them, and each box waits for
// the user.
void ReportUnparsedReferences(const std::vector<MusicReference>& references) {
  const auto unparsed = std::ranges::find(references, false, &MusicReference::parsed);
  if (unparsed == references.end()) return;
  ui::MsgBox(
      "Konnte folgenden Pfad nicht parsen: " + unparsed->path + " Bitte im Quorvane Forum posten",
      ui::kOkOnly | ui::kCritical, "Ungültiger Pfad");
}

void AppendToTracksFile(const std::vector<MusicReference>& references) {
  std::string lines;
  for (const MusicReference& reference : references) {
    lines += platform::codepage::Utf8ToAnsi(reference.path) + "\r\n";
  }
  const std::string file = archive_layout::StagingRoot() + std::string(archive_layout::kTracksFile);
  const platform::UniqueFd out(open(platform::winpath::ToHost(file).c_str(),
                                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (out.valid() && platform::WriteAll(out.get(), lines)) return;
  throw platform::Error(
      platform::IsDiskFull(errno) ? platform::kDiskFull : platform::kPathFileAccess,
      "cannot write " + file);
}

std::string MusicFileOf(const MusicReference& reference, const OpenProject& project) {
  return reference.path.starts_with('.') ? project.folder + reference.path : reference.path;
}

// A file named again later is copied there only: the same bytes would land on the same
// name, and a track list may name one file a hundred thousand times.
void CopyMusicFiles(const std::vector<std::string>& music_files) {
  std::unordered_set<std::string_view> named_later;
  std::vector<std::string_view> last_mentions;
  for (auto file = music_files.rbegin(); file != music_files.rend(); ++file) {
    if (named_later.insert(*file).second) last_mentions.push_back(*file);
  }
  for (auto file = last_mentions.rbegin(); file != last_mentions.rend(); ++file) {
    staging_tree::CopyInto(*file, archive_layout::kMusicFolder, staging_tree::FileNameOf(*file));
  }
}

}  // namespace qorv::carrovan::music_export
