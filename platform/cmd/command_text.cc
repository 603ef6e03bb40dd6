/*
 * Reads command text by one quoting rule: each double quote toggles a quoted state, and only
 * blanks and tabs outside it end a word, while only characters outside it count as operators. Each
 * helper scans the text in a single pass. Trim, CommandAfterSwitch and SplitPipeline return views
 * into the caller's text, so that text must outlive their results.
 */
#include "platform/cmd/command_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/text/textcase.h"

namespace qorv::platform::cmd {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The index after the word starting at `at`; blanks inside quotes belong to the word.
std::size_t WordEnd(std::string_view text, std::size_t at) {
  bool quoted = false;
  for (; at < text.size(); ++at) {
    // The quote toggles before the blank test, so a"b c"d runs through both quotes as one word.
    if (text[at] == '"') quoted = !quoted;
    if (IsBlank(text[at]) && !quoted) break;
  }
  return at;
}

// Positions of the characters of `set` that stand outside quotes.
std::vector<std::size_t> UnquotedPositions(std::string_view text, std::string_view set) {
  std::vector<std::size_t> positions;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (!quoted && set.find(text[at]) != set.npos) positions.push_back(at);
  }
  return positions;
}

std::string WithoutQuotes(std::string_view word) {
  std::string text;
  for (char c : word) {
    if (c != '"') text += c;
  }
  return text;
}

}  // namespace

std::string CommandLineOf(int argc, const char* const* argv) {
  // When QORV_CMDLINE is set, argv is ignored, so quoting survives exactly as written instead of
  // being rebuilt from split arguments.
  if (const char* line = std::getenv("QORV_CMDLINE"); line != nullptr) return line;
  std::string line;
  for (int i = 0; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (i > 0) line += ' ';
    bool spaced = argument.find_first_of(" \t") != argument.npos;
    line += spaced ? "\"" + std::string(argument) + "\"" : std::string(argument);
  }
  return line;
}

std::optional<std::string_view> CommandAfterSwitch(std::string_view line) {
  // The program word may be quoted and hold blanks, e.g. "C:\a b\cmd" /c x yields x.
  std::size_t program_end = WordEnd(line, SkipBlanks(line, 0));
  std::size_t switch_start = SkipBlanks(line, program_end);
  std::size_t switch_end = WordEnd(line, switch_start);
  std::string_view word = line.substr(switch_start, switch_end - switch_start);
  if (!textcase::EqualIgnoringCase(word, "/c")) return std::nullopt;
  return Trim(line.substr(switch_end));
}

std::string WithLeadingQuoteRule(std::string_view command,
                                 const std::function<bool(std::string_view)>& names_program) {
  if (!command.starts_with('"')) return std::string(command);
  const std::size_t last = command.rfind('"');
  // A single quote at the start with no closing one drops only that quote, e.g. "abc gives abc.
  if (last == 0) return std::string(command.substr(1));
  const std::string_view quoted = command.substr(1, last - 1);
  // Only the text between the first and last quote is tested, e.g. "a b" "c" holds four quotes, so
  // only the outer two go and a b" "c remains.
  const bool kept = std::count(command.begin(), command.end(), '"') == 2 &&
                    quoted.find_first_of("&<>()@^|") == quoted.npos &&
                    quoted.find_first_of(" \t") != quoted.npos && names_program(quoted);
  if (kept) return std::string(command);
  return std::string(quoted).append(command.substr(last + 1));
}

std::vector<std::string_view> SplitPipeline(std::string_view command) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // An unquoted bar at the very start or end yields an empty part, which the caller rejects.
  for (std::size_t bar : UnquotedPositions(command, "|")) {
    parts.push_back(Trim(command.substr(start, bar - start)));
    start = bar + 1;
  }
  parts.push_back(Trim(command.substr(start)));
  return parts;
}

bool HasUnsupportedOperator(std::string_view command) {
  return !UnquotedPositions(command, "&<>^").empty();
}

std::vector<std::string> SplitWords(std::string_view command) {
  std::vector<std::string> words;
  for (std::size_t at = SkipBlanks(command, 0); at < command.size();) {
    std::size_t end = WordEnd(command, at);
    // Quotes are removed only after the word's end is found, so "a b"c becomes the single word a
    // bc.
    words.push_back(WithoutQuotes(command.substr(at, end - at)));
    at = SkipBlanks(command, end);
  }
  return words;
}

Operands SortSwitches(const std::vector<std::string>& words) {
  Operands sorted;
  for (const std::string& word : words) {
    if (!word.starts_with('/')) {
      sorted.operands.push_back(word);
      continue;
    }
    std::string upper = word;
    // Only switches are upper-cased, through unsigned char so that bytes above 127 never reach
    // toupper as negative values; operands keep their case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    sorted.switches.push_back(upper);
  }
  return sorted;
}

}  // namespace qorv::platform::cmd
