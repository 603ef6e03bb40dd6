/*
 * Handles the music side of an export. It reads track references from the project's track list
 * through cat and tr, appends them to the tracks file, turns them into paths, copies each distinct
 * file once into the music folder and reports what did not reach it. ArchivedMusic maps a
 * case-folded name in the music folder to the source path that fills it. MusicNotArchived pairs
 * the i-th reference with the i-th music file, so it relies on MusicList keeping one entry per
 * reference, in order.
 */
#include "archiver/export/music_export.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include "archiver/export/staging_tree.h"
#include "archiver/support/archive_layout.h"
#include "archiver/support/mod_output.h"
#include "platform/error.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "platform/text/textcase.h"
#include "platform/ui/msgbox.h"
#include "platform/unique_fd.h"

namespace qorv::carrovan::music_export {
namespace ui = platform::ui;
namespace textcase = platform::textcase;

namespace {

// Whether two music paths name one file: as written, or on disk through any spelling.
bool SameFile(const std::string& a, const std::string& b) {
  // Identical text needs no disk access and also matches files that no longer exist.
  if (a == b) return true;
  try {
    std::error_code ignored;
    // Errors from equivalent, such as a missing file, are swallowed into ignored and yield false.
    return std::filesystem::equivalent(platform::winpath::ToHost(a), platform::winpath::ToHost(b),
                                       ignored);
  } catch (const platform::Error&) {
    return false;
  }
}

}  // namespace

std::string TrackListCommandLine(const TrackListTools& tools, std::string_view base_filename) {
  // For example, cat C:\T\CAT.EXE and base name Show give cmd.exe /c C:\T\CAT.EXE "Show.TrackList"
  // | "<tr>" -cd [:print:]. tr deletes every non-printable byte, line breaks included.
  return "cmd.exe /c " + tools.cat_short_path + " \"" + std::string(base_filename) +
         ".TrackList\" | \"" + tools.tr_path + "\" -cd [:print:]";
}

std::vector<MusicReference> ReadTrackReferences(const TrackListTools& tools,
                                                const OpenProject& project) {
  // Without a cat the line would start the track list itself as a program.
  if (!project.is_open() || tools.cat_short_path.empty()) return {};
  // status is compared with this starting value after the run.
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
    // The file gets ANSI-encoded text with Windows line ends.
    lines += platform::codepage::Utf8ToAnsi(reference.path) + "\r\n";
  }
  const std::string file = archive_layout::StagingRoot() + std::string(archive_layout::kTracksFile);
  // O_APPEND keeps what the file already holds, and O_CREAT makes the file with mode 0644 when it
  // is absent.
  const platform::UniqueFd out(open(platform::winpath::ToHost(file).c_str(),
                                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (out.valid() && platform::WriteAll(out.get(), lines)) return;
  // errno is read straight after the failed open or write. A full disk gets its own error number,
  // which ExportProject tolerates; anything else is a path access error.
  throw platform::Error(
      platform::IsDiskFull(errno) ? platform::kDiskFull : platform::kPathFileAccess,
      "cannot write " + file);
}

std::vector<std::string> MusicList(const std::vector<MusicReference>& references,
                                   const OpenProject& project) {
  std::vector<std::string> music_files;
  music_files.reserve(references.size());
  for (const MusicReference& reference : references) {
    music_files.push_back(reference.path.starts_with('.') ? project.folder + reference.path
                                                          : reference.path);
  }
  return music_files;
}

// A file named again later is copied there only: the same bytes would land on the same
// name, and a track list may name one file a hundred thousand times.
ArchivedMusic CopyMusicFiles(const std::vector<std::string>& music_files) {
  // The views point into music_files, which outlives both containers.
  std::unordered_set<std::string_view> named_later;
  std::vector<std::string_view> last_mentions;
  // Walking backwards, insert succeeds only at a file's last mention. For a, b, a the loop pushes
  // a (index 2) then b (index 1), and the first a is skipped.
  for (auto file = music_files.rbegin(); file != music_files.rend(); ++file) {
    if (named_later.insert(*file).second) last_mentions.push_back(*file);
  }
  ArchivedMusic archived;
  // Reversing again copies in the order of last mentions, b then a in that example. A later file
  // with the same name overwrites the earlier one on disk and in the map.
  for (auto file = last_mentions.rbegin(); file != last_mentions.rend(); ++file) {
    const std::string name = staging_tree::FileNameOf(*file);
    if (staging_tree::CopyInto(*file, archive_layout::kMusicFolder, name)) {
      // Keyed by the folded name, because names differing only in case land on one file.
      archived[textcase::Fold(name)] = *file;
    } else if (!staging_tree::Holds(archive_layout::kMusicFolder, name)) {
      // A copy that failed half way removed what an earlier file had put there.
      archived.erase(textcase::Fold(name));
    }
  }
  return archived;
}

std::vector<std::string> MusicNotArchived(const std::vector<MusicReference>& references,
                                          const std::vector<std::string>& music_files,
                                          const ArchivedMusic& archived) {
  std::vector<std::string> missing;
  std::unordered_set<std::string_view> listed;
  // A reference with no music file at its index counts as missing.
  for (std::size_t i = 0; i < references.size(); ++i) {
    bool in_archive = false;
    if (i < music_files.size()) {
      const auto kept = archived.find(textcase::Fold(staging_tree::FileNameOf(music_files[i])));
      // The name must be in the map, and its entry must be this very source; another file of the
      // same name that overwrote it does not count.
      in_archive = kept != archived.end() && SameFile(kept->second, music_files[i]);
    }
    // Each reference path is listed only once, however often it repeats.
    if (!in_archive && listed.insert(references[i].path).second) {
      missing.push_back(references[i].path);
    }
  }
  return missing;
}

void ReportMusicNotArchived(const std::vector<std::string>& references) {
  if (references.empty()) return;
  std::string text = "Folgende Musikdateien sind nicht im Archiv: ";
  for (std::size_t i = 0; i < references.size(); ++i) {
    text += (i == 0 ? "" : ", ") + references[i];
  }
  ui::MsgBox(text, ui::kOkOnly | ui::kExclamation, "Musik fehlt");
}

}  // namespace qorv::carrovan::music_export
