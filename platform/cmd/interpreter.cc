#include "platform/cmd/interpreter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cmd/command_text.h"
#include "platform/cmd/move_files.h"
#include "platform/cmd/pipeline.h"
#include "platform/cmd/remove_directory.h"
#include "platform/error.h"
#include "platform/textcase.h"

namespace qorv::platform::cmd {
namespace {

int RunBuiltIn(std::string_view command, std::ostream& error) {
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) {
    error << "no command given\n";
    return 1;
  }
  std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (textcase::EqualIgnoringCase(words.front(), "rmdir")) {
    return RemoveDirectory(arguments, error);
  }
  if (textcase::EqualIgnoringCase(words.front(), "move")) return MoveFiles(arguments, error);
  error << "command not understood: " << words.front() << "\n";
  return 1;
}

int RunCommand(std::string_view command, std::ostream& error) {
  if (HasUnsupportedOperator(command)) {
    error << "command not understood: " << command << "\n";
    return 1;
  }
  std::vector<std::string_view> parts = SplitPipeline(command);
  if (parts.size() == 1) return RunBuiltIn(command, error);
  if (parts.size() == 2 && !parts[0].empty() && !parts[1].empty()) {
    return RunPipeline(parts[0], parts[1], error);
  }
  error << "only a pipeline of two programs is understood: " << command << "\n";
  return 1;
}

}  // namespace

int Run(std::string_view command_line, std::ostream& error) {
  std::optional<std::string_view> command = CommandAfterSwitch(command_line);
  if (!command) {
    error << "only /c is understood: " << command_line << "\n";
    return 1;
  }
  try {
    return RunCommand(*command, error);
  } catch (const Error& failure) {
    error << failure.what() << ": " << *command << "\n";
  } catch (const std::filesystem::filesystem_error& failure) {
    error << failure.what() << "\n";
  }
  return 1;
}

}  // namespace qorv::platform::cmd
