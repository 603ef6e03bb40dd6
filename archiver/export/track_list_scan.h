#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv::carrovan {

// One music reference of the track list, as the track list spells it.
struct MusicReference {
  std::string path;  // decoded from the ANSI code page the host wrote it in
  // False when its start could not be cleaned (no "..\" and no drive colon after its first
  // character): the user is told, and the reference is still written and tried.
  bool parsed = true;

  friend bool operator==(const MusicReference&, const MusicReference&) = default;
};

// The references in the printable text of a track list (the bytes tr passed on, in the
// ANSI code page), in order. A reference follows "associatedfilename" (exact) unless the
// bytes E, 0xFC, L follow directly (the skip marker as the OEM code page spells "E³L"), and
// ends two characters before the next "L$keyname$" (any case). Stray characters before a
// "..\" or before a drive letter are cut off. Linear in the text's length.
std::vector<MusicReference> ScanTrackList(std::string_view text);

}  // namespace qorv::carrovan
