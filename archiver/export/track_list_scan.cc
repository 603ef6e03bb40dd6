#include "archiver/export/track_list_scan.h"

#include "platform/text/codepage.h"

namespace qorv::carrovan {
namespace {

constexpr std::string_view kReferenceMarker = "associatedfilename";
constexpr std::string_view kSkipMarker = "E\xFCL";
// "L$keyname$" without its first letter: the scan looks for the "$", then checks around it.
constexpr std::string_view kEndMarkerTail = "keyname$";
// The field number between a reference and its end marker.
constexpr std::size_t kEndGap = 2;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool TailMatches(std::string_view text, std::size_t at) {
  if (text.size() - at < kEndMarkerTail.size()) return false;
  for (std::size_t i = 0; i < kEndMarkerTail.size(); ++i) {
    if (AsciiLower(text[at + i]) != kEndMarkerTail[i]) return false;
  }
  return true;
}

// The position of the first "L$keyname$" (any case) at or after `from`, or npos.
std::size_t FindEndMarker(std::string_view text, std::size_t from) {
  for (std::size_t dollar = text.find('$', from + 1); dollar != std::string_view::npos;
       dollar = text.find('$', dollar + 1)) {
    if (AsciiLower(text[dollar - 1]) == 'l' && TailMatches(text, dollar + 1)) return dollar - 1;
  }
  return std::string_view::npos;
}

// Cuts stray characters off the reference's start; false when it finds no start to keep.
bool CleanStart(std::string_view& reference) {
  if (reference.starts_with('.')) return true;
  if (std::size_t parent = reference.find("..\\"); parent != std::string_view::npos) {
    reference.remove_prefix(parent);
    return true;
  }
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  reference.remove_prefix(colon - 1);
  return true;
}

}  // namespace

std::vector<MusicReference> ScanTrackList(std::string_view text) {
  std::vector<MusicReference> references;
  std::size_t pos = 0;
  for (;;) {
    pos = text.find(kReferenceMarker, pos);
    if (pos == std::string_view::npos) break;
    const std::size_t start = pos + kReferenceMarker.size();
    if (text.substr(start, kSkipMarker.size()) == kSkipMarker) {
      ++pos;
      continue;
    }
    const std::size_t end_marker = FindEndMarker(text, pos);
    if (end_marker == std::string_view::npos) break;
    // An end marker closer than the field number holds no reference.
    if (end_marker >= start + kEndGap) {
      std::string_view reference = text.substr(start, end_marker - kEndGap - start);
      const bool parsed = CleanStart(reference);
      references.push_back({platform::codepage::AnsiToUtf8(reference), parsed});
    }
    pos = end_marker;
  }
  return references;
}

}  // namespace qorv::carrovan
