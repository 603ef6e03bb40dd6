#pragma once

#include <string>
#include <vector>

namespace qorv::host {

struct Track {
  std::string title;
  std::string file;  // as the user picked it: relative to the project folder or absolute
  int duration_ms = 0;
};

// The host's track-list file (BaseFilename.TrackList): a binary record per track whose
// fields are tagged "L$keyname$" with their key and value NUL-terminated, each tag preceded
// by the field's two-digit number. Text in the ANSI code page.
std::string EncodeTrackList(const std::vector<Track>& tracks);

}  // namespace qorv::host
