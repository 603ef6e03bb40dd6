#include "host/host_command.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "host/demo/demo.h"
#include "host/dmx_in/dmx_input.h"
#include "host/gui/gui_command.h"
#include "host/host_session.h"
#include "host/interrupt_watch.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/prefix_builder.h"
#include "host/prefix/prefix_check.h"
#include "host/restore/restore_import_command.h"
#include "host/script/contract_error.h"
#include "host/script/script_runner.h"
#include "platform/files/winpath.h"
#include "platform/processes/child_locale.h"
#include "platform/ui/event_loop.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kCommandFailed = 3;

constexpr std::string_view kUsage =
    "usage: qorv-host init-prefix DIR [--example]\n"
    "       qorv-host [--prefix DIR] run [--dmx-in ola:UNIVERSE[@PORT]]... SCRIPT|-\n"
    "       qorv-host demo [--keep]\n"
    "       qorv-host gui [--prefix DIR] [--dmx-in ola:UNIVERSE[@PORT]]...\n"
    "       qorv-host restore-import [--prefix DIR] [BACKUP]\n"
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
    "  restore-import   take the newest import (or the backup BACKUP) back: what it\n"
    "                   replaced returns, what it added goes; restore-import --help\n"
    "                   says how, also by hand\n"
    "  --dmx-in ola:UNIVERSE[@PORT]\n"
    "                   (run, gui; up to 4 times) take the DMX values of that universe\n"
    "                   of the OLA daemon (olad) on 127.0.0.1, port 9010 unless given;\n"
    "                   the first universe feeds channels 1-512, the second 513-1024, ...\n"
    "                   run then goes on after the script until interrupted (Ctrl-C)\n"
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

// With DMX input, the host goes on taking frames after the script until it is
// interrupted; then it stops taking them and terminates the plug-ins in load order.
void TakeDmxUntilInterrupted(std::unique_ptr<DmxInput> dmx, HostSession& session,
                             std::ostream& out) {
  constexpr int kIdleWaitMilliseconds = 1000;
  const InterruptWatch interrupt;
  while (!interrupt.interrupted()) platform::ui::DoEventsWaiting(kIdleWaitMilliseconds);
  dmx.reset();
  session.TerminatePlugins([&out](const LoadedPlugin& plugin, com::HRESULT hr) {
    out << ErrorLine("term." + plugin.name(), hr) << '\n';
  });
  out.flush();
}

int RunScript(const std::string& script_name, const std::vector<DmxSource>& dmx_in,
              std::istream& in, std::ostream& out, std::ostream& err) {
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
  std::unique_ptr<DmxInput> dmx = OpenDmxInput(session, dmx_in, err, out);
  ScriptRunner runner(session, out, err);
  const int status = runner.Run(script_name == "-" ? in : file);
  if (dmx) TakeDmxUntilInterrupted(std::move(dmx), session, out);
  return status;
}

// What follows run's or gui's command word: each "--dmx-in SOURCE", gui's "--prefix DIR",
// and the words left (run's script).
struct CommandOptions {
  std::vector<DmxSource> dmx_in;
  std::vector<std::string> words;
};

CommandOptions ReadOptions(const std::vector<std::string>& arguments, bool takes_prefix) {
  CommandOptions options;
  for (size_t index = 1; index < arguments.size(); ++index) {
    const std::string& word = arguments[index];
    const bool has_value = index + 1 < arguments.size();
    if (word == "--dmx-in") {
      if (!has_value) throw UsageError("--dmx-in needs ola:UNIVERSE or ola:UNIVERSE@PORT");
      try {
        options.dmx_in.push_back(ParseDmxSource(arguments[++index]));
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
    } else if (word == "--prefix" && takes_prefix && has_value) {
      UsePrefix(arguments[++index]);
    } else {
      options.words.push_back(word);
    }
  }
  if (options.dmx_in.size() > static_cast<size_t>(DmxUniverse::kMostUniverses)) {
    throw UsageError("--dmx-in may be given at most " +
                     std::to_string(DmxUniverse::kMostUniverses) + " times");
  }
  return options;
}

std::optional<int> RunCommand(const std::vector<std::string>& arguments, std::istream& in,
                              std::ostream& out, std::ostream& err) {
  const size_t count = arguments.size();
  const std::string command = count == 0 ? "" : arguments[0];
  if (command == "run" || command == "gui") {
    const CommandOptions options = ReadOptions(arguments, command == "gui");
    if (command == "run" && options.words.size() == 1) {
      return RunScript(options.words[0], options.dmx_in, in, out, err);
    }
    if (command == "gui" && options.words.empty()) return gui::RunGui(options.dmx_in, err);
    return std::nullopt;
  }
  if (command == "restore-import") {
    const CommandOptions options = ReadOptions(arguments, true);
    if (options.dmx_in.empty() && options.words.size() <= 1) {
      return RunRestoreImport(options.words, out, err);
    }
    return std::nullopt;
  }
  if (command == "demo" && (count == 1 || (count == 2 && arguments[1] == "--keep"))) {
    return RunDemo(out, err, count == 2 ? KeepDemo::kYes : KeepDemo::kNo);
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
