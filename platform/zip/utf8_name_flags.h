#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// zip/: the stand-in zip.exe. The Windows build of Info-ZIP's zip marks every entry whose
// name is not ASCII as UTF-8 (general purpose bit 11); the Linux build stores the same UTF-8
// bytes without the mark, and readers that follow the zip format then read the name in an
// old DOS code page. The stand-in runs the machine's zip and then sets the mark.
namespace qorv::platform::zip {

// The stand-in names itself so in what it reports; the prefix tool, finding the text in a
// zip.exe, knows it for ours to renew, and keeps any other program the user put there.
inline constexpr std::string_view kStandInName = "qorv stand-in zip.exe";

// What marking an archive's names came to.
struct FlagOutcome {
  bool done = false;
  int entries_marked = 0;
  std::string problem;  // why nothing was changed, when not done
};

// Sets bit 11 in the local header and the central directory record of every entry whose name
// is non-ASCII, valid UTF-8 and not yet marked; changes no other byte. The whole central
// directory and every local header to change are read and checked before the first byte is
// written, so an archive this cannot read (split, prefixed, damaged) is left exactly as it
// was, with the outcome saying why. Reads archives of any size (zip64 included).
FlagOutcome FlagUtf8Names(const std::filesystem::path& archive);

}  // namespace qorv::platform::zip
