// The stand-in cmd.exe's reading of its line on any text: every piece it hands on is a piece
// of the line, and quoting is the only thing it takes away.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/cmd/command_text.h"

namespace {

namespace cmd = qorv::platform::cmd;

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool HasOuterBlank(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

void CheckCommand(std::string_view command) {
  std::vector<std::string_view> parts = cmd::SplitPipeline(command);
  FUZZ_CHECK(!parts.empty());
  for (std::string_view part : parts) {
    FUZZ_CHECK(Within(part, command) && !HasOuterBlank(part));
    cmd::HasUnsupportedOperator(part);
    std::vector<std::string> words = cmd::SplitWords(part);
    for (const std::string& word : words) FUZZ_CHECK(word.find('"') == word.npos);
    cmd::Operands sorted = cmd::SortSwitches(words);
    FUZZ_CHECK(sorted.switches.size() + sorted.operands.size() == words.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> command = cmd::CommandAfterSwitch(line);
  if (command) {
    FUZZ_CHECK(Within(*command, line) && !HasOuterBlank(*command));
    CheckCommand(*command);
  }
  CheckCommand(line);
  return 0;
}
