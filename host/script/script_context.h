#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "host/host_session.h"
#include "host/script/statement.h"

namespace qorv::host {

// What a statement works on: the host and the script's output.
struct ScriptContext {
  HostSession& session;
  std::ostream& out;
};

struct StatementEntry {
  std::string_view keyword;
  void (*run)(ScriptContext& context, const Statement& statement);
};

// The statements, by group.
std::span<const StatementEntry> HostStatements();    // project, answer, wait, cancel, echo, cat
std::span<const StatementEntry> PluginStatements();  // load, info, window, configure, ... dmx
std::span<const StatementEntry> FormStatements();    // click, type, show

inline const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace qorv::host
