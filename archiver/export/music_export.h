#pragma once

#include <string>
#include <string_view>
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

// Tells the user of the first reference whose start could not be cleaned.
void ReportUnparsedReferences(const std::vector<MusicReference>& references);

// Appends the references to the staging tree's etc\tracks.conf, one CR LF line each in the
// ANSI code page; throws platform::Error when the file cannot be written (kDiskFull when no
// more bytes fit).
void AppendToTracksFile(const std::vector<MusicReference>& references);

// The music file a reference names: one starting with "." stands behind the project folder.
std::string MusicFileOf(const MusicReference& reference, const OpenProject& project);

// Copies each music file into music\ by its file name, later ones over earlier ones; a
// file that cannot be copied is skipped. A file the list names more than once is copied
// once, at its last place in the list.
void CopyMusicFiles(const std::vector<std::string>& music_files);

}  // namespace qorv::carrovan::music_export
