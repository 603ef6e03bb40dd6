/*
 * Parses a Windows filter list into file types, matches file names against a type's patterns, and
 * picks the extension a save dialog appends. FileTypes splits the text on '|' into description and
 * pattern pairs, then splits each pattern text on ';'. Matches and ExtensionToAdd both work from
 * that result.
 */
#include "platform/ui/desktop/file_types.h"

#include <fnmatch.h>

namespace qorv::platform::ui::desktop {
namespace {

// Always returns at least one part. Adjacent or trailing separators give empty parts, so "a||b"
// yields "a", "" and "b", and an empty text yields one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

std::vector<FileType> FileTypes(const std::string& windows_filter) {
  const std::vector<std::string> parts = Split(windows_filter, '|');
  std::vector<FileType> types;
  // The i + 1 < size test keeps only whole pairs: "Text|*.txt|Odd" gives one type and drops "Odd".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    types.push_back({parts[i], Split(parts[i + 1], ';')});
  }
  return types;
}

bool Matches(const FileType& type, std::string_view file_name) {
  const std::string name(file_name);
  for (const std::string& pattern : type.patterns) {
    // Tested before fnmatch so that "*.*" also matches names without a dot, which the shell
    // pattern alone would reject.
    if (pattern.starts_with("*.*") || pattern == "*") return true;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

std::string ExtensionToAdd(const std::string& windows_filter, int filter_index,
                           const std::string& default_ext) {
  const std::vector<FileType> types = FileTypes(windows_filter);
  // filter_index counts from 1; 0, or any value past the list, falls back to the default
  // extension.
  if (filter_index >= 1 && filter_index <= static_cast<int>(types.size())) {
    const std::vector<std::string>& patterns = types[filter_index - 1].patterns;
    // For example, "*.txt" gives ".txt", while "*.t?t", "*.*" or two patterns give the default
    // instead.
    if (patterns.size() == 1 && patterns.front().starts_with("*.") &&
        patterns.front().find_first_of("*?", 2) == std::string::npos) {
      return patterns.front().substr(1);
    }
  }
  // A default of "*.log" or "log" both become ".log"; an empty default stays empty, so nothing is
  // added.
  std::string extension = default_ext.starts_with('*') ? default_ext.substr(1) : default_ext;
  if (!extension.empty() && !extension.starts_with('.')) extension = "." + extension;
  return extension;
}

}  // namespace qorv::platform::ui::desktop
