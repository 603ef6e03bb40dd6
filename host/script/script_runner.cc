#include "host/script/script_runner.h"

#include <algorithm>
#include <array>
#include <span>

#include "host/script/contract_error.h"
#include "host/script/script_context.h"
#include "host/script/statement_error.h"

namespace qorv::host {
namespace {

const StatementEntry* FindStatement(std::string_view keyword) {
  for (const auto group : {HostStatements(), PluginStatements(), FormStatements()}) {
    const auto found = std::ranges::find(group, keyword, &StatementEntry::keyword);
    if (found != group.end()) return &*found;
  }
  return nullptr;
}

constexpr std::string_view kBlanks = " \t";

// A "#" that begins a word starts a comment, so a path such as C:\Show#2 stays whole. The
// blanks before a comment go with it.
std::string_view WithoutComment(std::string_view line) {
  for (size_t hash = line.find('#'); hash != std::string_view::npos;
       hash = line.find('#', hash + 1)) {
    if (hash == 0) return {};
    if (kBlanks.find(line[hash - 1]) != std::string_view::npos) {
      const size_t last = line.find_last_not_of(kBlanks, hash - 1);
      return line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    }
  }
  return line;
}

// Windows editors often start a UTF-8 file with a byte order mark.
void SkipByteOrderMark(std::istream& script) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  for (const char mark_byte : kMark) {
    if (script.peek() != static_cast<unsigned char>(mark_byte)) return;
    script.get();
  }
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(kBlanks) == std::string_view::npos;
}

}  // namespace

int ScriptRunner::Run(std::istream& script) {
  bool all_ran = true;
  int number = 0;
  SkipByteOrderMark(script);
  for (std::string line; std::getline(script, line);) {
    ++number;
    if (line.ends_with('\r')) line.pop_back();
    const std::string statement(WithoutComment(line));
    if (IsBlank(statement)) continue;
    all_ran = RunLine(statement, number) && all_ran;
  }
  return all_ran ? 0 : 1;
}

// What a statement printed is flushed before the next one runs: a piped run shows its
// progress at once, and an interrupted one keeps what it printed.
bool ScriptRunner::RunLine(const std::string& line, int number) {
  try {
    RunStatement(line);
    out_.flush();
    return true;
  } catch (const ContractError& error) {
    out_ << error.what() << std::endl;
    return true;
  } catch (const std::exception& error) {
    out_.flush();
    err_ << "line " << number << ": " << error.what() << std::endl;
    return false;
  }
}

void ScriptRunner::RunStatement(const std::string& line) {
  const Statement statement(line);
  if (echo_statements_ && statement.keyword() != "echo") out_ << "> " << line << '\n';
  const StatementEntry* entry = FindStatement(statement.keyword());
  if (!entry) throw StatementError("unknown statement \"" + statement.keyword() + "\"");
  ScriptContext context{session_, out_};
  entry->run(context, statement);
}

}  // namespace qorv::host
