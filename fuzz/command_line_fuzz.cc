// The Windows command-line splitter on any text, and on lines quoted from arguments by the C
// runtime's rules, which must split back into the same arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/processes/command_line.h"

namespace {

namespace command_line = qorv::platform::command_line;

// The argument as a program's caller would quote it: backslashes doubled before a quote
// and before the closing quote, quotes escaped.
std::string Quote(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == argument.npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// The input's lines are the arguments.
std::vector<std::string> Arguments(std::string_view text) {
  std::vector<std::string> arguments;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    arguments.emplace_back(text.substr(0, newline));
    text.remove_prefix(newline == text.npos ? text.size() : newline + 1);
  }
  return arguments;
}

void CheckRoundTrip(std::string_view text) {
  std::vector<std::string> arguments = Arguments(text);
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += Quote(argument);
  }
  FUZZ_CHECK(command_line::SplitArguments(line) == arguments);
}

// An unquoted program and the text after it are the line itself, cut at a blank.
void CheckCandidates(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  std::string_view line = start == text.npos ? std::string_view() : text.substr(start);
  for (const command_line::ProgramCandidate& candidate : command_line::ProgramCandidates(text)) {
    if (line.starts_with('"')) {
      FUZZ_CHECK(candidate.program.find('"') == candidate.program.npos);
    } else {
      FUZZ_CHECK(candidate.program + std::string(candidate.rest) == line);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  command_line::SplitArguments(text);
  CheckCandidates(text);
  CheckRoundTrip(text);
  return 0;
}
