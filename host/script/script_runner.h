#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "host/host_session.h"

namespace qorv::host {

// Runs a host script, one statement a line; a "#" at the start of a word starts a comment
// that runs to the end of the line; a UTF-8 byte order mark before the first line is skipped.
// Output goes to `out`, flushed after every statement; a statement that cannot be run is
// reported on `err` with its line number, and the script goes on with the next line.
class ScriptRunner {
 public:
  ScriptRunner(HostSession& session, std::ostream& out, std::ostream& err)
      : session_(session), out_(out), err_(err) {}

  // Prints each statement but echo, after "> ", before running it.
  void set_echo_statements(bool echo) { echo_statements_ = echo; }

  // 0 when every statement could be run, otherwise 1.
  int Run(std::istream& script);

 private:
  // False when the statement could not be run.
  bool RunLine(const std::string& line, int number);
  void RunStatement(const std::string& line);

  HostSession& session_;
  std::ostream& out_;
  std::ostream& err_;
  bool echo_statements_ = false;
};

}  // namespace qorv::host
