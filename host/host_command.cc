#include "host/host_command.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "host/demo.h"
#include "host/gui/gui_command.h"
#include "host/host_session.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/prefix_builder.h"
#include "host/prefix/prefix_check.h"
#include "host/script/script_runner.h"
#include "platform/child_locale.h"
#include "platform/winpath.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kCommandFailed = 3;

constexpr std::string_view kUsage =
    "usage: qorv-host init-prefix DIR [--example]\n"
    "       qorv-host [--prefix DIR] run SCRIPT|-\n"
    "       qorv-host demo [--keep]\n"
    "       qorv-host gui [--prefix DIR]\n"
    "       qorv-host --help | --version\n";

constexpr std::string_view kHelp =
    "\n"
    "  init-prefix DIR  lay out a prefix (a Windows installation in a folder) with the\n"
    "                   plug-ins of this build; --example adds a small show. Run again,\n"
    "                   it adds what is missing and updates the plug-ins.\n"
    "  run SCRIPT       run a host script (\"-\" reads standard input) on the prefix that\n"
    "                   --prefix names, else QORV_PREFIX, else ~/.qorv\n"
    "  demo             run the example on a temporary prefix and remove it afterwards;\n"
    "                   --keep leaves it in place\n"
    "  gui              open the host as a window on the desktop, with the plug-ins of the\n"
    "                   prefix, their windows and settings, a project and DMX faders\n"
    "\n"
    "Exit status: 0 success, 1 a script statement failed, 2 a usage error, 3 the command\n"
    "failed.\n";

// A command line that does not say what to do; reported with the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Children and the platform find the prefix through the environment.
void UsePrefix(const fs::path& prefix) {
  if (prefix.empty()) throw UsageError("the prefix folder name is empty");
  setenv("QORV_PREFIX", fs::absolute(prefix).c_str(), 1);
}

int InitPrefix(const std::vector<std::string>& arguments, std::ostream& out) {
  const bool example = arguments.size() == 3;
  UsePrefix(arguments[1]);
  const fs::path prefix = platform::winpath::Prefix();
  if (fs::exists(prefix) && !fs::is_directory(prefix)) {
    throw std::runtime_error("init-prefix: " + prefix.string() + " is a file, not a folder");
  }
  for (const std::string& plugin : PrefixBuilder(BuiltPrograms()).Build()) {
    out << "installed Plugins\\" << plugin << '\n';
  }
  if (example) {
    BuildExample();
    out << "example project " << ExampleProjectBase() << '\n';
  }
  // C when the machine had no charmap for the ANSI code page: umlauts then do not pass tr.
  out << "console tools run in "
      << platform::child_locale::ChildEnvironmentEntries("tr.exe").front() << " (tr, cat, sed) and "
      << platform::child_locale::ChildEnvironmentEntries("bsdtar.exe").front() << " (the others)\n";
  out << "prefix ready: " << prefix.string() << '\n';
  return 0;
}

void CheckScriptFile(const fs::path& script) {
  if (fs::is_directory(script)) {
    throw std::runtime_error("run: " + script.string() + " is a folder, not a script");
  }
  if (!fs::exists(script)) throw std::runtime_error("run: no script " + script.string());
}

int RunScript(const std::string& script_name, std::istream& in, std::ostream& out,
              std::ostream& err) {
  std::ifstream file;
  if (script_name != "-") {
    CheckScriptFile(script_name);
    file.open(script_name);
    if (!file) throw std::runtime_error("run: cannot read " + script_name);
  }
  if (const std::string problem = PrefixProblem(); !problem.empty()) {
    throw std::runtime_error("run: " + problem);
  }
  HostSession session([&out](const std::string& line) { out << line << '\n'; });
  ScriptRunner runner(session, out, err);
  return runner.Run(script_name == "-" ? in : file);
}

std::optional<int> RunCommand(const std::vector<std::string>& arguments, std::istream& in,
                              std::ostream& out, std::ostream& err) {
  const size_t count = arguments.size();
  const std::string command = count == 0 ? "" : arguments[0];
  if (command == "run" && count == 2) return RunScript(arguments[1], in, out, err);
  if (command == "demo" && (count == 1 || (count == 2 && arguments[1] == "--keep"))) {
    return RunDemo(out, err, count == 2 ? KeepDemo::kYes : KeepDemo::kNo);
  }
  if (command == "gui" && (count == 1 || (count == 3 && arguments[1] == "--prefix"))) {
    if (count == 3) UsePrefix(arguments[2]);
    return gui::RunGui(err);
  }
  if (command == "init-prefix" && (count == 2 || (count == 3 && arguments[2] == "--example"))) {
    return InitPrefix(arguments, out);
  }
  return std::nullopt;
}

std::optional<int> Dispatch(std::vector<std::string> arguments, std::istream& in, std::ostream& out,
                            std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage << kHelp;
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "qorv-host " << QORV_VERSION << '\n';
    return 0;
  }
  if (arguments.size() >= 2 && arguments[0] == "--prefix") {
    UsePrefix(arguments[1]);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  } else {
    UsePrefix(platform::winpath::Prefix());
  }
  return RunCommand(arguments, in, out, err);
}

}  // namespace

int RunHostCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  try {
    if (const auto status = Dispatch(arguments, in, out, err)) return *status;
    err << kUsage;
    return kUsageError;
  } catch (const UsageError& error) {
    err << "qorv-host: " << error.what() << '\n' << kUsage;
    return kUsageError;
  } catch (const std::exception& error) {
    out.flush();
    err << "qorv-host: " << error.what() << '\n';
    return kCommandFailed;
  }
}

}  // namespace qorv::host
