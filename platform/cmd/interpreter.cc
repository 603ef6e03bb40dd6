/*
 * Carries out the text after /c. First the leading-quote rule is applied; then the command is
 * either one built-in word (rmdir or move) or exactly two programs joined by an unquoted bar.
 * Errors thrown while running are caught in Run and turned into one English line. A failed start
 * is traced to its pipeline side by resolving each side again.
 */
#include "platform/cmd/interpreter.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cmd/command_text.h"
#include "platform/cmd/move_files.h"
#include "platform/cmd/pipeline.h"
#include "platform/cmd/remove_directory.h"
#include "platform/error.h"
#include "platform/processes/program_search.h"
#include "platform/text/textcase.h"

namespace qorv::platform::cmd {
namespace {

int RunBuiltIn(std::string_view command, std::ostream& error) {
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) {
    error << "no command given\n";
    return 1;
  }
  // The command word is dropped, and the remaining quote-free words go on unsorted; each built-in
  // sorts its own switches.
  std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (textcase::EqualIgnoringCase(words.front(), "rmdir")) {
    return RemoveDirectory(arguments, error);
  }
  if (textcase::EqualIgnoringCase(words.front(), "move")) return MoveFiles(arguments, error);
  error << "command not understood: " << words.front() << "\n";
  return 1;
}

// The platform's errors carry the runtime's German texts; the interpreter speaks English.
std::string_view Description(const Error& failure) {
  switch (failure.number()) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kBadFileName:
      return "not a valid Windows file name";
    case kPathFileAccess:
      return "cannot access a path or file";
    default:
      return failure.what();
  }
}

// The side of a pipeline whose program cannot be started: not found, or not executable.
std::optional<std::string_view> SideThatCannotStart(std::string_view command) {
  for (std::string_view side : SplitPipeline(command)) {
    try {
      const std::optional<process::Command> resolved = process::ResolveCommand(side);
      // A side that resolves but lacks execute permission for this process also counts, e.g. a
      // file found with mode 0644.
      if (!resolved || access(resolved->program.c_str(), X_OK) != 0) return side;
    } catch (const Error&) {
      return side;
    }
  }
  return std::nullopt;
}

void Report(const Error& failure, std::string_view command, std::ostream& error) {
  const bool start_failed =
      failure.number() == kFileNotFound || failure.number() == kPathFileAccess;
  // Only not-found and access errors trigger the search; if every side resolves and is executable,
  // the general description with the whole command is printed instead.
  if (const auto side = start_failed ? SideThatCannotStart(command) : std::nullopt) {
    error << (failure.number() == kFileNotFound ? "program not found: " : "cannot start: ") << *side
          << "\n";
    return;
  }
  error << Description(failure) << ": " << command << "\n";
}

bool NamesProgram(std::string_view name) {
  try {
    // Any Error from the search counts as no program, so the leading-quote rule then strips the
    // quotes rather than failing.
    return process::FindProgram(name).has_value();
  } catch (const Error&) {
    return false;
  }
}

int RunCommand(std::string_view command, std::ostream& error) {
  if (HasUnsupportedOperator(command)) {
    error << "command not understood: " << command << "\n";
    return 1;
  }
  std::vector<std::string_view> parts = SplitPipeline(command);
  // A single part always goes to the built-ins, even when it names some other program; only a
  // pipeline starts external programs.
  if (parts.size() == 1) return RunBuiltIn(command, error);
  if (parts.size() == 2 && !parts[0].empty() && !parts[1].empty()) {
    return RunPipeline(parts[0], parts[1], error);
  }
  error << "only a pipeline of two programs is understood: " << command << "\n";
  return 1;
}

}  // namespace

int Run(std::string_view command_line, std::ostream& error) {
  std::optional<std::string_view> after_switch = CommandAfterSwitch(command_line);
  if (!after_switch) {
    error << "only /c is understood: " << command_line << "\n";
    return 1;
  }
  const std::string command = WithLeadingQuoteRule(*after_switch, NamesProgram);
  try {
    return RunCommand(command, error);
  } catch (const Error& failure) {
    Report(failure, command, error);
  } catch (const std::filesystem::filesystem_error& failure) {
    error << failure.what() << "\n";
  }
  return 1;
}

}  // namespace qorv::platform::cmd
