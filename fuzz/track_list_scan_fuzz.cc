// The track-list scan on any text tr could pass on: no more references than markers, each
// a piece of the text, and cleaned as promised (a start of ".", "..\" or a drive letter, or
// marked as unparsed with nothing to clean to).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/export/track_list_scan.h"
#include "fuzz/fuzz_check.h"

namespace {

using qorv::carrovan::MusicReference;
using qorv::carrovan::ScanTrackList;

std::size_t Occurrences(std::string_view text, std::string_view marker) {
  std::size_t count = 0;
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    ++count;
  }
  return count;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Pure ASCII reads the same in every code page, so the path is the text's own bytes.
void CheckAsciiReference(std::string_view text, const MusicReference& reference) {
  const std::string_view path = reference.path;
  FUZZ_CHECK(text.find(path) != std::string_view::npos);
  const std::size_t colon = path.find(':');
  if (reference.parsed) {
    FUZZ_CHECK(path.starts_with('.') || path.starts_with("..\\") || colon == 1);
  } else {
    FUZZ_CHECK(path.find("..\\") == std::string_view::npos);
    FUZZ_CHECK(colon == std::string_view::npos || colon == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<MusicReference> references = ScanTrackList(text);
  FUZZ_CHECK(references.size() <= Occurrences(text, "associatedfilename"));
  for (const MusicReference& reference : references) {
    if (IsAscii(reference.path)) CheckAsciiReference(text, reference);
  }
  FUZZ_CHECK(ScanTrackList(text) == references);
  return 0;
}
