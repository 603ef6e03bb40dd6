#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Text files looked at line by line, and bytes that are no text at all; for tests and fuzz
// targets alike.
namespace qorv::testing {

// The lines of a file without their line ends (LF, CR LF or a CR at the very end).
inline std::vector<std::string_view> FileLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t newline = bytes.find('\n');
    std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline == bytes.npos ? bytes.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// `size` bytes of every value, the same on every run.
inline std::string Garbage(std::size_t size) {
  std::mt19937 random(20261212);
  std::string garbage(size, '\0');
  for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
  return garbage;
}

}  // namespace qorv::testing
