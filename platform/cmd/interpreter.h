#pragma once

// cmd/: the stand-in cmd.exe installed into a prefix, reading its line by cmd.exe's own
// quoting rules: /c with rmdir, move and a pipeline of two programs.

#include <ostream>
#include <string_view>

namespace qorv::platform::cmd {

// Carries out "<program> /c <command>" for the commands rmdir and move and a pipeline of
// two programs. Returns the exit status; anything it cannot do is reported in one line on
// `error`.
int Run(std::string_view command_line, std::ostream& error);

}  // namespace qorv::platform::cmd
