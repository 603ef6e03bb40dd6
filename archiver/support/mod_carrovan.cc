/*
 * Wraps the platform's file search, special-folder lookup, short-path conversion and
 * case-insensitive comparison as free functions that hold no state. FileExists does the search and
 * the filtering. NamesAFile reuses FileExists and turns a rejected name into false instead of an
 * exception.
 */
#include "archiver/support/mod_carrovan.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/files/fileapi.h"
#include "platform/processes/environ.h"
#include "platform/text/textcase.h"
#include "platform/text/utf8.h"

namespace qorv::carrovan::modCarrovan {
namespace {

// Upper bound on a short path's length, checked by ShortPath.
constexpr std::size_t kShortPathLimit = 254;

bool IsOrdinaryFile(const platform::fileapi::FoundFile& found) {
  return !found.directory && !found.hidden;
}

}  // namespace

bool FileExists(std::string_view path_name) {
  if (path_name.empty()) return false;
  std::vector<platform::fileapi::FoundFile> found = platform::fileapi::FindFilesStrict(path_name);
  // A match list that holds only folders or hidden files gives false.
  return std::any_of(found.begin(), found.end(), IsOrdinaryFile);
}

bool NamesAFile(std::string_view path_name) {
  try {
    return FileExists(path_name);
  } catch (const platform::Error&) {
    return false;
  }
}

std::string SpecialFolderPath(int folder) { return platform::environ::SpecialFolder(folder); }

std::string ShortPath(std::string_view long_path) {
  std::string short_path = platform::fileapi::GetShortPathName(long_path);
  // Head keeps at most 254 characters. When it returns the whole string, the path fits. A
  // 300-character short path gets a shorter head, and so the result is empty.
  bool fits = platform::utf8::Head(short_path, kShortPathLimit).size() == short_path.size();
  return fits ? short_path : std::string();
}

std::vector<std::string> DefaultSeparators() { return {".", "\\", ",", "_", " ", "-"}; }

std::string EscapeChar(std::string_view piece, const std::vector<std::string>& separators) {
  for (const std::string& separator : separators) {
    // A piece matches only a separator of the same length, so "ab" is never escaped.
    if (platform::textcase::EqualIgnoringCase(separator, piece)) return "\\" + std::string(piece);
  }
  return std::string(piece);
}

}  // namespace qorv::carrovan::modCarrovan
