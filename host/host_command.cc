/*
 * Turns the command line into one of five commands and the result into an exit status.
 * RunHostCommand hands the words to Dispatch, which answers a lone --help or --version, puts the
 * prefix into the environment, finds the command's entry in kSubcommands and calls its run
 * function with an Invocation. A UsageError raised anywhere below is printed with the usage of the
 * command once it is known, else the whole usage, and gives 2; any other exception gives 3. Run
 * and gui share ReadOptions for --dmx-in and --prefix, and run, after a script that succeeded,
 * goes on taking DMX until an interrupt.
 */
#include "host/host_command.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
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
#include "host/restore/import_restore.h"
#include "host/script/contract_error.h"
#include "host/script/script_runner.h"
#include "platform/files/winpath.h"
#include "platform/processes/child_locale.h"
#include "platform/ui/event_loop.h"

namespace qorv::host {
namespace {

namespace fs = std::filesystem;

// The exit status for a command line that does not say what to do; 1 is not defined here, it comes
// back from the script runner as run's status.
constexpr int kUsageError = 2;
constexpr int kCommandFailed = 3;

// Shared by run and gui; Help prints it once, because it adds an options text only when that text
// is not yet part of what it gathered.
constexpr std::string_view kDmxInHelp =
    "  --dmx-in ola:UNIVERSE[@PORT]\n"
    "                   (run, gui; up to 4 times) take the DMX values of that universe\n"
    "                   of the OLA daemon (olad) on 127.0.0.1, port 9010 unless given;\n"
    "                   the first universe feeds channels 1-512, the second 513-1024, ...\n"
    "                   run takes them once the script has run and goes on until\n"
    "                   interrupted (Ctrl-C)\n";

// Ends both the full help and each command's own help.
constexpr std::string_view kExitStatus =
    "Exit status: 0 success, 1 a script statement failed, 2 a usage error, 3 the command\n"
    "failed.\n";

// A command line that does not say what to do; reported with the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Children and the platform find the prefix through the environment.
void UsePrefix(const fs::path& prefix) {
  // An empty name is refused as a usage error before absolute() sees it.
  if (prefix.empty()) throw UsageError("the prefix folder name is empty");
  // Overwrites any earlier value, so a --prefix read later by ReadOptions replaces the one
  // Dispatch set; made absolute so that a later change of working folder does not move it.
  setenv("QORV_PREFIX", fs::absolute(prefix).c_str(), 1);
}

// What a command gets: the words after its name, and the program's streams.
struct Invocation {
  // The words after the command's name; Dispatch has already removed a leading --prefix DIR and
  // the name itself.
  std::vector<std::string> words;
  // The caller's streams, referred to, not owned; they must outlive the command.
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// A command's words: the flags it knows and the others.
struct Words {
  // The words that are not known flags, in their order.
  std::vector<std::string> plain;
  // Known flags as given, duplicates kept; the callers only test whether any was given.
  std::vector<std::string> flags;
};

// Throws a usage error naming the first word beyond `most` others.
Words SplitWords(const std::string& command, const std::vector<std::string>& words,
                 std::initializer_list<std::string_view> known_flags, size_t most) {
  Words split;
  for (const std::string& word : words) {
    // Exact, case-sensitive match against the command's own flags; any other word, an unknown flag
    // too, counts as plain.
    const bool flag = std::ranges::find(known_flags, word) != known_flags.end();
    (flag ? split.flags : split.plain).push_back(word);
    // Tested after each word, so the error names the first plain word too many: with most 1 and "a
    // --example b", a is plain, --example a flag, and b makes two plain words and is named.
    if (split.plain.size() > most) throw UsageError(command + ": unexpected " + word);
  }
  return split;
}

int InitPrefix(const Invocation& call) {
  // One plain word at most, the prefix folder; --example is the only flag.
  const Words words = SplitWords("init-prefix", call.words, {"--example"}, 1);
  if (words.plain.empty()) throw UsageError("init-prefix needs the prefix folder");
  // Set before winpath::Prefix() is asked, so that it and the builders see the folder just named.
  UsePrefix(words.plain[0]);
  const fs::path prefix = platform::winpath::Prefix();
  // A folder that does not exist yet is accepted; only a file in its place stops the command.
  if (fs::exists(prefix) && !fs::is_directory(prefix)) {
    throw std::runtime_error("init-prefix: " + prefix.string() + " is a file, not a folder");
  }
  for (const std::string& plugin : PrefixBuilder(BuiltPrograms()).Build()) {
    call.out << "installed Plugins\\" << plugin << '\n';
  }
  // --example is the only flag SplitWords lets through here.
  if (!words.flags.empty()) {
    BuildExample();
    call.out << "example project " << ExampleProjectBase() << '\n';
  }
  // C when the machine had no charmap for the ANSI code page: umlauts then do not pass tr.
  call.out << "console tools run in "
           << platform::child_locale::ChildEnvironmentEntries("tr.exe").front()
           << " (tr, cat, sed) and "
           << platform::child_locale::ChildEnvironmentEntries("bsdtar.exe").front()
           << " (the others)\n";
  call.out << "prefix ready: " << prefix.string() << '\n';
  return 0;
}

// The folder test comes first, so a folder gets its own message rather than a failed read.
void CheckScriptFile(const fs::path& script) {
  if (fs::is_directory(script)) {
    throw std::runtime_error("run: " + script.string() + " is a folder, not a script");
  }
  if (!fs::exists(script)) throw std::runtime_error("run: no script " + script.string());
}

// After the script, the host takes DMX until it is interrupted: the values the desk holds
// then reach the plug-ins as changes, whatever the script's timing. Interrupted, it stops
// taking them and terminates the plug-ins in load order.
void TakeDmxUntilInterrupted(HostSession& session, const std::vector<DmxSource>& sources,
                             std::ostream& out, std::ostream& err) {
  // Each pass of the loop waits for events at most this long before it tests the watch again.
  constexpr int kIdleWaitMilliseconds = 1000;
  // Made before the DMX input opens, so an interrupt during the open is already caught and
  // counted.
  const InterruptWatch interrupt;
  std::unique_ptr<DmxInput> dmx = OpenDmxInput(session, sources, err, out);
  while (!interrupt.interrupted()) platform::ui::DoEventsWaiting(kIdleWaitMilliseconds);
  // The input goes before the plug-ins are terminated, so no change is taken while Term runs.
  dmx.reset();
  // A failing Term is printed as a line and the others are still terminated.
  session.TerminatePlugins([&out](const LoadedPlugin& plugin, com::HRESULT hr) {
    out << ErrorLine("term." + plugin.name(), hr) << '\n';
  });
  out.flush();
}

// What follows run's or gui's command word: each "--dmx-in SOURCE", gui's "--prefix DIR",
// and the words left (run's script).
struct CommandOptions {
  // In the order given, at most DmxUniverse::kMostUniverses of them.
  std::vector<DmxSource> dmx_in;
  // Everything else, in order, unknown flags included.
  std::vector<std::string> words;
};

// `taken` counts the sources read before this one; the limit is tested before the text is parsed,
// so a source beyond it is refused whatever it says, and a parse error becomes a usage error.
DmxSource ReadDmxSource(const std::string& text, size_t taken) {
  if (taken == static_cast<size_t>(DmxUniverse::kMostUniverses)) {
    throw UsageError("--dmx-in " + text + ": at most " +
                     std::to_string(DmxUniverse::kMostUniverses) + " universes");
  }
  try {
    return ParseDmxSource(text);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
}

CommandOptions ReadOptions(const std::vector<std::string>& words, bool takes_prefix) {
  CommandOptions options;
  for (size_t index = 0; index < words.size(); ++index) {
    const std::string& word = words[index];
    // False for the last word, so "--dmx-in" at the end of the line has no value.
    const bool has_value = index + 1 < words.size();
    if (word == "--dmx-in") {
      if (!has_value) throw UsageError("--dmx-in needs ola:UNIVERSE or ola:UNIVERSE@PORT");
      // The increment consumes the value, so it is not read again as a word; it is taken as is,
      // even when it starts with --.
      options.dmx_in.push_back(ReadDmxSource(words[++index], options.dmx_in.size()));
    } else if (word == "--prefix" && takes_prefix) {
      if (!has_value) throw UsageError("--prefix needs a folder");
      // Takes effect at once, replacing the prefix Dispatch set.
      UsePrefix(words[++index]);
    } else {
      options.words.push_back(word);
    }
  }
  return options;
}

// A script that fails ends the run with its status, DMX input or not.
int RunScript(const Invocation& call) {
  // Run takes its --prefix only before the command word, where Dispatch reads it.
  const CommandOptions options = ReadOptions(call.words, false);
  if (options.words.empty()) throw UsageError("run needs a script, or - for standard input");
  if (options.words.size() > 1) throw UsageError("run: unexpected " + options.words[1]);
  const std::string& script_name = options.words[0];
  std::ifstream file;
  // "-" reads call.in and opens no file.
  if (script_name != "-") {
    CheckScriptFile(script_name);
    file.open(script_name);
    if (!file) throw std::runtime_error("run: cannot read " + script_name);
  }
  // Tested after the script, so a missing script is reported before a prefix problem.
  if (const std::string problem = PrefixProblem(); !problem.empty()) {
    throw std::runtime_error("run: " + problem);
  }
  // Every box and dialog the plug-ins show is written as one line to standard output.
  HostSession session([&call](const std::string& line) { call.out << line << '\n'; });
  const int status =
      ScriptRunner(session, call.out, call.err).Run(script_name == "-" ? call.in : file);
  // DMX input starts only after a script that ended with status 0; otherwise the script's status
  // is returned at once.
  if (status == 0 && !options.dmx_in.empty()) {
    TakeDmxUntilInterrupted(session, options.dmx_in, call.out, call.err);
  }
  return status;
}

// Gui takes only options; any other word is a usage error.
int RunGuiCommand(const Invocation& call) {
  const CommandOptions options = ReadOptions(call.words, true);
  if (!options.words.empty()) throw UsageError("gui: unexpected " + options.words[0]);
  return gui::RunGui(options.dmx_in, call.err);
}

// What restore-import --help adds to the command's usage: the backup's layout and what
// taking it back does.
constexpr std::string_view kRestoreImportDetails =
    "\n"
    "Takes an import of the archiver back. Before it moves anything, an import keeps every\n"
    "file it replaces in C:\\Program Files\\Quorvane\\Plugins\\Sicherung\\JJJJMMTT-hhmmss\\,\n"
    "under its full path with the drive letter as the first folder, and lists in Inhalt.txt\n"
    "each file it replaced (\"ersetzt\") or placed where none was (\"neu\"). The backups of\n"
    "the last five imports stay.\n"
    "\n"
    "restore-import takes the newest backup, or BACKUP (its folder name), puts each replaced\n"
    "file back, removes each new file that nobody has changed since (a changed one is left\n"
    "and named), removes the folders the import made once they are empty, and then the\n"
    "backup. It prints one line per file; the exit status is 3 when anything could not be\n"
    "put back or was left, and the backup then keeps what it still holds.\n";

int RestoreImportCommand(const Invocation& call) {
  const CommandOptions options = ReadOptions(call.words, true);
  if (!options.dmx_in.empty()) throw UsageError("restore-import takes no --dmx-in");
  if (options.words.size() > 1) throw UsageError("restore-import: unexpected " + options.words[1]);
  const std::optional<std::string> backup =
      options.words.empty() ? std::nullopt : std::optional<std::string>(options.words[0]);
  return RestoreImport(backup, call.out, call.err).complete() ? 0 : kCommandFailed;
}

int RunDemoCommand(const Invocation& call) {
  const Words words = SplitWords("demo", call.words, {"--keep"}, 0);
  return RunDemo(call.out, call.err, words.flags.empty() ? KeepDemo::kNo : KeepDemo::kYes);
}

// One command of the command line: its usage after the program's name, what `--help` says
// of it (and what only its own `COMMAND --help` adds), and what runs it. A new command is one
// more entry.
struct Subcommand {
  // Matched exactly, case included, by FindSubcommand.
  std::string_view name;
  std::string_view usage;
  std::string_view help;
  // Options text; Help prints a text shared by several commands once.
  std::string_view options;
  // Text that only the command's own --help prints.
  std::string_view details;
  // Gets the words after the command's name and returns the exit status.
  int (*run)(const Invocation& call);
};

// The order here is the order of the usage lines and of the help.
constexpr Subcommand kSubcommands[] = {
    {"init-prefix", "init-prefix DIR [--example]",
     "  init-prefix DIR  lay out a prefix (a Windows installation in a folder) with the\n"
     "                   plug-ins of this build; --example adds a small show. Run again,\n"
     "                   it adds what is missing and updates the plug-ins.\n",
     "", "", InitPrefix},
    {"run", "[--prefix DIR] run [--dmx-in ola:UNIVERSE[@PORT]]... SCRIPT|-",
     "  run SCRIPT       run a host script (\"-\" reads standard input) on the prefix that\n"
     "                   --prefix names, else QORV_PREFIX, else ~/.qorv\n",
     kDmxInHelp, "", RunScript},
    {"demo", "demo [--keep]",
     "  demo             run the example on a temporary prefix and remove it afterwards;\n"
     "                   --keep leaves it in place\n",
     "", "", RunDemoCommand},
    {"gui", "gui [--prefix DIR] [--dmx-in ola:UNIVERSE[@PORT]]...",
     "  gui              open the host as a window on the desktop, with the plug-ins of the\n"
     "                   prefix, their windows and settings, a project and DMX faders\n",
     kDmxInHelp, "", RunGuiCommand},
    {"restore-import", "restore-import [--prefix DIR] [BACKUP]",
     "  restore-import   take the newest import (or the backup BACKUP) back: what it\n"
     "                   replaced returns, what it added goes; restore-import --help\n"
     "                   says how, also by hand\n",
     "", kRestoreImportDetails, RestoreImportCommand},
};

// Null for a name no entry has.
const Subcommand* FindSubcommand(std::string_view name) {
  const auto found = std::ranges::find(kSubcommands, name, &Subcommand::name);
  return found == std::end(kSubcommands) ? nullptr : found;
}

// The first line starts with "usage: ", the others with seven spaces of the same width, so the
// commands line up.
std::string Usage() {
  std::string usage;
  for (const Subcommand& command : kSubcommands) {
    usage += (usage.empty() ? "usage: qorv-host " : "       qorv-host ");
    usage += std::string(command.usage) + '\n';
  }
  return usage + "       qorv-host COMMAND --help | --help | --version\n";
}

// An empty options text is always found and so never added; kDmxInHelp is added for run and
// skipped for gui.
std::string Help() {
  std::string help = Usage() + '\n';
  std::string options;
  for (const Subcommand& command : kSubcommands) {
    help += command.help;
    if (options.find(command.options) == std::string::npos) options += command.options;
  }
  return help + options + '\n' + std::string(kExitStatus);
}

std::string UsageOf(const Subcommand& command) {
  return "usage: qorv-host " + std::string(command.usage) + '\n';
}

// Usage, summary, options and details of one command, then the exit statuses.
std::string HelpOf(const Subcommand& command) {
  return UsageOf(command) + '\n' + std::string(command.help) + std::string(command.options) +
         std::string(command.details) + '\n' + std::string(kExitStatus);
}

// The help word may stand anywhere after the command's name: "run show.txt --help" prints run's
// help and runs nothing.
bool AsksForHelp(const std::vector<std::string>& words) {
  return std::ranges::any_of(
      words, [](const std::string& word) { return word == "--help" || word == "-h"; });
}

// `command` is set to the command once it is known, so that its usage goes with an error.
int Dispatch(std::vector<std::string> arguments, std::istream& in, std::ostream& out,
             std::ostream& err, const Subcommand*& command) {
  // Only as the sole argument: "--help run" goes on and fails as the unknown command --help.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << Help();
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "qorv-host " << QORV_VERSION << '\n';
    return 0;
  }
  // A --prefix before the command word applies to every command.
  if (!arguments.empty() && arguments[0] == "--prefix") {
    if (arguments.size() < 2) throw UsageError("--prefix needs a folder");
    UsePrefix(arguments[1]);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  } else {
    // Without one, the prefix winpath::Prefix finds is set again as an absolute path, so children
    // see the same folder.
    UsePrefix(platform::winpath::Prefix());
  }
  if (arguments.empty()) throw UsageError("no command given");
  // Set before any later error, so that a usage error from here on prints this command's usage.
  command = FindSubcommand(arguments[0]);
  if (!command) throw UsageError("unknown command " + arguments[0]);
  arguments.erase(arguments.begin());
  // Asking for help wins over the command's own checks of its words.
  if (AsksForHelp(arguments)) {
    out << HelpOf(*command);
    return 0;
  }
  return command->run({std::move(arguments), in, out, err});
}

}  // namespace

int RunHostCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  // Stays null until Dispatch knows the command.
  const Subcommand* command = nullptr;
  try {
    return Dispatch(arguments, in, out, err, command);
  } catch (const UsageError& error) {
    err << "qorv-host: " << error.what() << '\n' << (command ? UsageOf(*command) : Usage());
    return kUsageError;
  } catch (const std::exception& error) {
    // What the command printed on `out` before it failed comes out ahead of the error message.
    out.flush();
    err << "qorv-host: " << error.what() << '\n';
    return kCommandFailed;
  }
}

}  // namespace qorv::host
