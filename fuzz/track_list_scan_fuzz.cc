// The export's scan of a track list's printable text on any bytes: at most one reference per
// reference marker, and every reference it could clean starts where a path starts.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "archiver/export/track_list_scan.h"
#include "fuzz/fuzz_check.h"
#include "platform/utf8.h"

namespace {

std::size_t Occurrences(std::string_view text, std::string_view marker) {
  std::size_t count = 0;
  for (std::size_t at = text.find(marker); at != text.npos; at = text.find(marker, at + 1)) {
    ++count;
  }
  return count;
}

// ".\", "..\" or a drive: a character and a colon.
bool StartsLikeAPath(std::string_view path) {
  if (path.starts_with('.')) return true;
  char32_t drive = 0;
  std::size_t length = qorv::platform::utf8::Decode(path, drive);
  return length > 0 && path.substr(length).starts_with(':');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<qorv::carrovan::MusicReference> references = qorv::carrovan::ScanTrackList(text);
  FUZZ_CHECK(references.size() <= Occurrences(text, "associatedfilename"));
  for (const qorv::carrovan::MusicReference& reference : references) {
    if (reference.parsed) FUZZ_CHECK(StartsLikeAPath(reference.path));
  }
  return 0;
}
