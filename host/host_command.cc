#include "host/host_command.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "host/demo.h"
#include "host/host_session.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/prefix_builder.h"
#include "host/script/script_runner.h"
#include "platform/child_locale.h"
#include "platform/winpath.h"

namespace qorv::host {
namespace {

constexpr int kUsageError = 2;
constexpr int kCommandFailed = 3;

constexpr std::string_view kUsage =
    "usage: qorv-host init-prefix DIR [--example]\n"
    "       qorv-host [--prefix DIR] run SCRIPT|-\n"
    "       qorv-host demo\n";

// Children and the platform find the prefix through the environment.
void UsePrefix(const std::filesystem::path& prefix) {
  setenv("QORV_PREFIX", std::filesystem::absolute(prefix).c_str(), 1);
}

int InitPrefix(const std::vector<std::string>& arguments, std::ostream& out) {
  const bool example = arguments.size() == 3;
  UsePrefix(arguments[1]);
  for (const std::string& plugin : PrefixBuilder(BuiltPrograms()).Build()) {
    out << "installed Plugins\\" << plugin << '\n';
  }
  if (example) {
    BuildExample();
    out << "example project " << ExampleProjectBase() << '\n';
  }
  // C when the machine had no charmap for the ANSI code page: umlauts then do not pass tr.
  out << "console tools run in " << platform::child_locale::ChildEnvironmentEntries().front()
      << '\n';
  out << "prefix ready: " << platform::winpath::Prefix().string() << '\n';
  return 0;
}

int RunScript(const std::string& script_name, std::istream& in, std::ostream& out,
              std::ostream& err) {
  std::ifstream file;
  if (script_name != "-") {
    file.open(script_name);
    if (!file) {
      err << "qorv-host: cannot read " << script_name << '\n';
      return kCommandFailed;
    }
  }
  HostSession session([&out](const std::string& line) { out << line << '\n'; });
  ScriptRunner runner(session, out, err);
  return runner.Run(script_name == "-" ? in : file);
}

std::optional<int> Dispatch(std::vector<std::string> arguments, std::istream& in, std::ostream& out,
                            std::ostream& err) {
  if (arguments.size() >= 2 && arguments[0] == "--prefix") {
    UsePrefix(arguments[1]);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  } else {
    UsePrefix(platform::winpath::Prefix());
  }
  if (arguments.size() == 2 && arguments[0] == "run") return RunScript(arguments[1], in, out, err);
  if (arguments.size() == 1 && arguments[0] == "demo") return RunDemo(out, err);
  const bool init = !arguments.empty() && arguments[0] == "init-prefix";
  if (init && (arguments.size() == 2 || (arguments.size() == 3 && arguments[2] == "--example"))) {
    return InitPrefix(arguments, out);
  }
  return std::nullopt;
}

}  // namespace

int RunHostCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  try {
    if (const auto status = Dispatch(arguments, in, out, err)) return *status;
    err << kUsage;
    return kUsageError;
  } catch (const std::exception& error) {
    err << "qorv-host: " << error.what() << '\n';
    return kCommandFailed;
  }
}

}  // namespace qorv::host
