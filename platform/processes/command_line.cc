#include "platform/processes/command_line.h"

namespace qorv::platform::command_line {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Appends the run of backslashes starting at `at` as the rules want it; returns the index
// after what it consumed (a quote after an odd run is consumed as a literal quote).
std::size_t TakeBackslashes(std::string_view text, std::size_t at, std::string& argument) {
  std::size_t end = at;
  while (end < text.size() && text[end] == '\\') ++end;
  std::size_t count = end - at;
  if (end == text.size() || text[end] != '"') {
    argument.append(count, '\\');
    return end;
  }
  argument.append(count / 2, '\\');
  if (count % 2 == 0) return end;
  argument += '"';
  return end + 1;
}

// Reads one argument starting at a non-blank; returns the index after it.
std::size_t TakeArgument(std::string_view text, std::size_t at, std::string& argument) {
  bool quoted = false;
  while (at < text.size()) {
    char c = text[at];
    if (c == '\\') {
      at = TakeBackslashes(text, at, argument);
    } else if (c == '"') {
      if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
        argument += '"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      argument += c;
      ++at;
    }
  }
  return at;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  for (std::size_t at = SkipBlanks(text, 0); at < text.size(); at = SkipBlanks(text, at)) {
    std::string argument;
    at = TakeArgument(text, at, argument);
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<ProgramCandidate> ProgramCandidates(std::string_view command_line) {
  std::string_view line = command_line.substr(SkipBlanks(command_line, 0));
  if (line.empty()) return {};
  if (line.front() == '"') {
    std::size_t close = line.find('"', 1);
    if (close == line.npos) return {{std::string(line.substr(1)), {}}};
    return {{std::string(line.substr(1, close - 1)), line.substr(close + 1)}};
  }
  std::vector<ProgramCandidate> candidates;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (IsBlank(line[at]) && !IsBlank(line[at - 1])) {
      candidates.push_back({std::string(line.substr(0, at)), line.substr(at)});
    }
  }
  if (!IsBlank(line.back())) candidates.push_back({std::string(line), {}});
  return candidates;
}

}  // namespace qorv::platform::command_line
