#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The interpreter's reading of its command line: a double quote always toggles quoting and
// a backslash is always literal, so "C:\dir\" is the folder C:\dir\.
namespace qorv::platform::cmd {

// The line as the interpreter got it: QORV_CMDLINE when set, else its arguments joined by
// blanks, those holding blanks in quotes.
std::string CommandLineOf(int argc, const char* const* argv);

// The text after the program word and a "/c" switch (any case); nothing without the switch.
std::optional<std::string_view> CommandAfterSwitch(std::string_view line);

// The Windows interpreter's reading of a command that starts with a quote: the quotes stay
// when the command holds exactly two, none of "&<>()@^|" but a blank stands between them, and
// the text between them names a program (`names_program`); otherwise the first quote and the
// last one are removed, and any text after the last one stays.
std::string WithLeadingQuoteRule(std::string_view command,
                                 const std::function<bool(std::string_view)>& names_program);

// The parts of a command between unquoted "|", each without surrounding blanks.
std::vector<std::string_view> SplitPipeline(std::string_view command);

// True when an unquoted redirection or chaining character ("&<>^") appears.
bool HasUnsupportedOperator(std::string_view command);

// The words of a command, split at unquoted blanks, quotes removed.
std::vector<std::string> SplitWords(std::string_view command);

// A command's words sorted into switches (words starting with "/", upper-cased) and
// operands, each in their order.
struct Operands {
  std::vector<std::string> switches;
  std::vector<std::string> operands;
};
Operands SortSwitches(const std::vector<std::string>& words);

}  // namespace qorv::platform::cmd
