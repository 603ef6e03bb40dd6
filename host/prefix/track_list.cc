/*
 * Serialises tracks into the binary track list: the magic "QTL", a version byte and a one-byte
 * count, then for each track a start byte and three numbered fields written by AppendField.
 */
#include "host/prefix/track_list.h"

#include <string_view>

#include "platform/text/codepage.h"

namespace qorv::host {
namespace {

constexpr char kTrackStart = '\x1D';

void AppendField(std::string& out, int number, std::string_view key, std::string_view value) {
  // Two decimal digits: 7 gives "07", and numbers above 99 keep only their last two digits.
  out += static_cast<char>('0' + number / 10 % 10);
  out += static_cast<char>('0' + number % 10);
  out.append("L$keyname$").append(1, '\0');
  out.append(key).append(1, '\0');
  out.append(platform::codepage::Utf8ToAnsi(value)).append(1, '\0');
}

}  // namespace

std::string EncodeTrackList(const std::vector<Track>& tracks) {
  std::string out = "QTL";
  out += '\x01';  // format version
  // Only the low byte of the count is stored, e.g. 300 tracks give 44.
  out += static_cast<char>(tracks.size() & 0xFF);
  for (const Track& track : tracks) {
    out += kTrackStart;
    AppendField(out, 1, "title", track.title);
    AppendField(out, 2, "associatedfilename", track.file);
    AppendField(out, 3, "duration", std::to_string(track.duration_ms));
  }
  return out;
}

}  // namespace qorv::host
