/*
 * Runs a host script line by line. Each line that is neither blank nor a comment becomes a
 * Statement, its keyword is looked up in the statement tables, and the entry runs with a
 * ScriptContext over the session and output stream. A ContractError counts as a normal result
 * printed to the output, while any other exception fails the run; either way the next line still
 * runs.
 */
#include "host/script_runner.h"

#include <algorithm>
#include <array>
#include <span>

#include "host/contract_error.h"
#include "host/script_context.h"
#include "host/statement_error.h"

namespace qorv::host {
namespace {

const StatementEntry* FindStatement(std::string_view keyword) {
  // The host table is searched first, then plug-ins, then forms, so a keyword found in an earlier
  // group hides the same keyword in a later one.
  for (const auto group : {HostStatements(), PluginStatements(), FormStatements()}) {
    const auto found = std::ranges::find(group, keyword, &StatementEntry::keyword);
    if (found != group.end()) return &*found;
  }
  return nullptr;
}

bool IsBlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

int ScriptRunner::Run(std::istream& script) {
  bool all_ran = true;
  int number = 0;
  for (std::string line; std::getline(script, line);) {
    ++number;
    // Dropping a trailing carriage return makes scripts with CRLF line ends give the same words.
    if (line.ends_with('\r')) line.pop_back();
    if (IsBlankOrComment(line)) continue;
    // RunLine is called before the && so a failure never skips later lines.
    all_ran = RunLine(line, number) && all_ran;
  }
  return all_ran ? 0 : 1;
}

bool ScriptRunner::RunLine(const std::string& line, int number) {
  try {
    RunStatement(line);
    return true;
  } catch (const ContractError& error) {
    out_ << error.what() << '\n';
    return true;
  } catch (const std::exception& error) {
    out_.flush();
    err_ << "line " << number << ": " << error.what() << '\n';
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
