#pragma once

#include <string>
#include <string_view>
#include <vector>

// A Windows command line taken apart the way a starting program sees it.
namespace qorv::platform::command_line {

// Splits arguments by the Microsoft C runtime rules: blanks separate outside quotes; 2n
// backslashes before a quote give n backslashes and the quote toggles quoting, 2n+1 give n
// backslashes and a literal quote; "" inside quotes is a literal quote; other backslashes
// are literal.
std::vector<std::string> SplitArguments(std::string_view text);

// The candidates for the program at the start of a command line, in the order they are
// tried, each with the text after it. A quoted program is the one candidate; an unquoted
// one yields each prefix ending at a blank, shortest first, then the whole line.
struct ProgramCandidate {
  std::string program;
  std::string_view rest;
};
std::vector<ProgramCandidate> ProgramCandidates(std::string_view command_line);

}  // namespace qorv::platform::command_line
