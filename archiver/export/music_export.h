#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archiver/export/open_project.h"
#include "archiver/export/track_list_scan.h"

// Music export through the track list: cat pipes it into tr, which keeps the printable
// characters; the scan finds the references in that text.
namespace qorv::carrovan::music_export {

// The configured tools; cat's path stands in its short form, tr's as configured.
struct TrackListTools {
  std::string cat_short_path;
  std::string tr_path;
};

// cmd.exe /c <cat> "<BaseFilename>.TrackList" | "<tr>" -cd [:print:]
std::string TrackListCommandLine(const TrackListTools& tools, std::string_view base_filename);

// The references of the project's track list; none with no project open or when the tools
// cannot run (cat's short path is empty when cat is missing).
std::vector<MusicReference> ReadTrackReferences(const TrackListTools& tools,
                                                const OpenProject& project);

// Tells the user of each reference whose start could not be cleaned, one box each.
void ReportUnparsedReferences(const std::vector<MusicReference>& references);

// Appends the references to the staging tree's etc\tracks.conf, one CR LF line each in the
// ANSI code page; throws platform::Error when the file cannot be written (kDiskFull when no
// more bytes fit).
void AppendToTracksFile(const std::vector<MusicReference>& references);

// The music list: the file each reference names, in the references' order; one starting
// with "." stands behind the project folder.
std::vector<std::string> MusicList(const std::vector<MusicReference>& references,
                                   const OpenProject& project);

// Which music file's bytes each name of music\ holds, by the name with its letter case folded.
using ArchivedMusic = std::unordered_map<std::string, std::string>;

// Copies each music file into music\ by its file name, later ones over earlier ones of the
// same name (ignoring case, as Windows does); a file that cannot be copied is skipped. A file
// the list names more than once is copied once, at its last place in the list. Returns
// which file each name kept.
ArchivedMusic CopyMusicFiles(const std::vector<std::string>& music_files);

// The references, as the track list spells them and each once, whose file is not the one
// music\ holds under its name: it was missing, unreadable or replaced by a later file of that name.
// `music_files` is the music list of `references`, or shorter when it could not be built.
std::vector<std::string> MusicNotArchived(const std::vector<MusicReference>& references,
                                          const std::vector<std::string>& music_files,
                                          const ArchivedMusic& archived);

// Tells the user, in one box, of the references the archive lacks; no box when it lacks none.
void ReportMusicNotArchived(const std::vector<std::string>& references);

}  // namespace qorv::carrovan::music_export
