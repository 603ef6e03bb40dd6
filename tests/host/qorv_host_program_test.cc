// The qorv-host program as users run it, with the archiver plug-in of this build.
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/example_show.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/port_lock.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Ends in a backslash, so scripts and expected lines append a tool's file name directly.
const std::string kTools = "C:\\Program Files\\GnuWin32\\bin\\";
// Removed before each scripted case, so every script starts with no saved archiver settings.
const std::string kSettingsFile = "C:\\Program Files\\Quorvane\\Plugins\\Carrovan.ini";

class QorvHostProgramTest : public PrefixTest {
 protected:
  ProgramRun Script(const std::string& script) {
    // "run -" reads its script from standard input, so the script text is passed as input.
    return RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work());
  }
};

TEST_F(QorvHostProgramTest, InitPrefixInstallsTheArchiverAndTheExample) {
  const ProgramRun run = RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("installed Plugins\\Carrovan.dll"));
  EXPECT_THAT(run.out, HasSubstr(ExampleProjectBase()));
  // The summary names the console tools' locale, and its compiled folder must exist under the
  // prefix.
  EXPECT_THAT(run.out, HasSubstr("console tools run in LC_ALL=de_DE.CP1252"));
  EXPECT_TRUE(fs::is_directory(prefix() / "locale" / "de_DE.CP1252"));
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost(PluginFile("Carrovan"))));
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost("C:\\windows\\system32\\cmd.exe")));
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Carrovan.dll", "Active"), "1");
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost(ExampleProjectBase() + ".stg")));
}

TEST_F(QorvHostProgramTest, InitPrefixAgainAddsWhatIsMissingAndKeepsWhatTheUserChanged) {
  const std::vector<std::string> init{"init-prefix", prefix().string(), "--example"};
  ASSERT_EQ(RunQorvHost(init, "", work()).status, 0);
  const std::string base = ExampleProjectBase();
  // The base with its last component cut off, such as C:\Shows\A\B becoming C:\Shows\A, the folder
  // holding the project's files.
  const std::string project_folder = base.substr(0, base.rfind('\\'));
  // Project files, a sound, a device icon and the tool zip.exe: each one the second init-prefix
  // must leave as the user wrote it.
  const std::string changed[] = {
      base + ".stg", base + ".TrackList", project_folder + "\\Musik\\Einlass.wav",
      Join(kDeviceFolder, "Icons\\" + std::string(ExampleIcons().front().file_name)),
      Join(kToolFolder, "zip.exe")};
  for (const std::string& file : changed) {
    // Removing first means a file that is a link, such as a linked zip.exe, is replaced by a plain
    // file rather than written through to its target.
    fs::remove(platform::winpath::ToHost(file));
    WriteBytes(file, "changed by the user");
  }
  // A file the user deleted must be put back by the second run.
  const std::string removed = base + ".cues";
  fs::remove(platform::winpath::ToHost(removed));
  // An outdated plug-in must be replaced by the built one, unlike the user's own files.
  WriteBytes(PluginFile("Carrovan"), "an older build");
  // A changed language in the program's configuration and a plug-in switched off must both survive
  // the second run.
  ASSERT_TRUE(platform::profile::WriteString("Quorvane", "Language", "English",
                                             Join(kHostFolder, "Quorvane.cfg")));
  ASSERT_TRUE(
      platform::profile::WriteString("Plugins\\Carrovan.dll", "Active", "0", UserSettingsFile()));

  const ProgramRun again = RunQorvHost(init, "", work());
  ASSERT_EQ(again.status, 0) << again.err;
  for (const std::string& file : changed) {
    EXPECT_EQ(ReadWindowsFile(file), "changed by the user") << file;
  }
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost(removed)));
  const std::vector<fs::path> plugins = BuiltPrograms().plugins;
  // Finds the built Carrovan.dll by comparing only each path's file name.
  const fs::path built = *std::ranges::find(plugins, "Carrovan.dll", &fs::path::filename);
  EXPECT_EQ(ReadWindowsFile(PluginFile("Carrovan")), ReadHostFile(built));
  EXPECT_EQ(IniValue(Join(kHostFolder, "Quorvane.cfg"), "Quorvane", "Language"), "English");
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Carrovan.dll", "Active"), "0");
  // A key the configuration needs is still expected beside the kept Language value.
  EXPECT_EQ(IniValue(Join(kHostFolder, "Quorvane.cfg"), "Quorvane", "Universes"), "1");
}

struct OutputCase {
  std::string script;  // run after "load Carrovan"
  // Expected lines of standard output, in order; statements such as load print nothing.
  std::vector<std::string> out;
};

TEST_F(QorvHostProgramTest, ScriptsDriveTheArchiversWindowsAndDialogs) {
  PrefixBuilder(BuiltPrograms()).Build();
  // An answer is queued before the click that opens the file dialog, which then takes it.
  const std::string controls_path = "answer file " + kTools + "unzip.exe\n";
  // In the third case state 70000 fails with an error line on standard output, leaves the state at
  // 2, and the run still exits 0. In the optZip case the queued cancel answers the save question
  // and leaves the change unsaved. In the mnuPath case lblZip's color goes from 255 to 65280 once
  // the text box holds a zip.exe path.
  const OutputCase cases[] = {
      {"window Carrovan isopen\nwindow Carrovan load\nwindow Carrovan isopen\n"
       "window Carrovan unload\nwindow Carrovan isopen",
       {"False", "True", "False"}},
      {"window Carrovan show\nwindow Carrovan isopen\nwindow Carrovan hide\n"
       "window Carrovan isopen",
       {"False", "True"}},
      {"window Carrovan load\nwindow Carrovan state 2\nwindow Carrovan state\n"
       "window Carrovan state 70000\nwindow Carrovan state",
       {"2", "error window.state 0x800A0006", "2"}},
      {"configure Carrovan\nenable Carrovan\ndisable Carrovan\nterm Carrovan",
       {"True", "True", "False", "True"}},
      {"configure Carrovan\nclick frmConfig chkWm\nshow frmConfig chkWm\nshow frmConfig chkAm",
       {"True", "frmConfig.chkWm text=\"Musik exportieren\" value=0 enabled=True color=0",
        "frmConfig.chkAm text=\"Nachfragen wo Musik gespeichert werden soll\" value=1 "
        "enabled=False color=0"}},
      {"configure Carrovan\nclick frmConfig optZip\nanswer msgbox cancel\n"
       "click frmConfig cmdClose\nshow frmConfig optZip",
       {"True",
        "msgbox \"Änderungen speichern?\" \"Änderungen sind nicht gespeichert, soll gespeichert "
        "werden\" -> cancel",
        "frmConfig.optZip text=\"Zip\" value=1 enabled=True color=0"}},
      {"configure Carrovan\nclick frmConfig mnuPath\nshow frmPath lblZip\n"
       "type frmPath txtPathzip " +
           kTools + "zip.exe\nshow frmPath lblZip",
       {"True", "frmPath.lblZip text=\"zip\" value=0 enabled=True color=255",
        "frmPath.lblZip text=\"zip\" value=0 enabled=True color=65280"}},
      {"configure Carrovan\nclick frmConfig mnuPath\n" + controls_path +
           "click frmPath cmdUnzip\nshow frmPath txtPathunzip\n"
           "answer file cancel\nclick frmPath cmdZip",
       {"True", "dialog open \"Ort für unzip.exe angeben\" -> " + kTools + "unzip.exe",
        "frmPath.txtPathunzip text=\"" + kTools + "unzip.exe\" value=0 enabled=True color=0",
        "dialog open \"Ort für zip.exe angeben\" -> cancel"}},
  };
  for (const OutputCase& c : cases) {
    fs::remove(platform::winpath::ToHost(kSettingsFile));
    const ProgramRun run = Script("load Carrovan\n" + c.script);
    EXPECT_EQ(run.status, 0) << c.script << "\n" << run.err;
    // Comparing whole line lists means any extra output line also fails the case.
    EXPECT_EQ(Lines(run.out), c.out) << c.script;
  }
}

TEST_F(QorvHostProgramTest, ControlsAUserCouldNotUseAreErrors) {
  PrefixBuilder(BuiltPrograms()).Build();
  const ProgramRun run = Script(
      "load Carrovan\nconfigure Carrovan\nclick frmConfig chkWm\nclick frmConfig chkAm\n"
      "type frmConfig chkWm x\nclick frmConfig cmdNone\nwindow Carrovan load\n"
      "click frmMain cmdExport\nwindow Carrovan show\nclick frmMain cmdExport\necho end");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(Lines(run.err),
              ::testing::ElementsAre(HasSubstr("line 4: frmConfig.chkAm"),
                                     HasSubstr("line 5: frmConfig.chkWm"),
                                     HasSubstr("line 6: frmConfig has no"),
                                     HasSubstr("line 8: frmMain is loaded but not shown")));
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"True", R"(dialog save "Zielort wählen" -> cancel)", "end"}));
}

// The example installation, then the archiver configured and its six tool paths set the
// way a user does it: every key of its settings file is there.
TEST_F(QorvHostProgramTest, ConfiguringTheArchiverWritesEveryKeyOfItsSettingsFile) {
  ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work()).status, 0);
  // Opens the example project, then sets zip through the file dialog and the other five tools by
  // typing their paths.
  std::string script = "project " + ExampleProjectBase() +
                       "\nload Carrovan\nconfigure Carrovan\nclick frmConfig mnuPath\n"
                       "answer file " +
                       kTools + "zip.exe\nclick frmPath cmdZip\n";
  for (const char* tool : {"unzip", "bsdtar", "tr", "cat", "sed"}) {
    script += std::string("type frmPath txtPath") + tool + " " + kTools + tool + ".exe\n";
    // Capitalises the tool's first letter, so "unzip" gives lblUnzip and "bsdtar" gives lblBsdtar.
    script += std::string("show frmPath lbl") + static_cast<char>(tool[0] - 'a' + 'A') +
              (tool + 1) + "\n";
  }
  script += "click frmPath cmdSave\nclick frmPath cmdClose\nclick frmConfig cmdClose\n";
  const ProgramRun run = Script(script);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("frmPath.lbl")) {
      // Each shown label must carry the color a valid zip path gave in the earlier case.
      EXPECT_THAT(line, HasSubstr("color=65280"));
    }
  }
  // Includes values the script never sets directly, such as preferred_fileformat, which must still
  // be written. path_lastpath is the folder of the file chosen in the dialog.
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } expected[] = {
      {"Settings", "export_music", "1"},
      {"Settings", "ask_where_save_music", "1"},
      {"Settings", "preferred_fileformat", "bzip2"},
      {"Settings", "path_lastpath", kTools},
      {"Paths", "zip", kTools + "zip.exe"},
      {"Paths", "unzip", kTools + "unzip.exe"},
      {"Paths", "bsdtar", kTools + "bsdtar.exe"},
      {"Paths", "tr", kTools + "tr.exe"},
      {"Paths", "cat", kTools + "cat.exe"},
      {"Paths", "sed", kTools + "sed.exe"},
  };
  for (const auto& key : expected) {
    EXPECT_EQ(IniValue(kSettingsFile, key.section, key.key), key.value) << key.key;
  }
}

TEST_F(QorvHostProgramTest, TheDemoRunsOnATemporaryPrefixAndRemovesIt) {
  const qorv::testing::PortLock port_lock(12679);  // the demo's media server listens there
  const ProgramRun run = RunQorvHost({"demo"}, "", work());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  const std::string heading = "Example installation in ";
  ASSERT_THAT(lines.front(), ::testing::StartsWith(heading));
  // The heading names a path inside the temporary installation; its parent folder must be gone
  // once the demo ends.
  EXPECT_FALSE(fs::exists(fs::path(lines.front().substr(heading.size())).parent_path()));
  EXPECT_THAT(lines, ::testing::Contains("zip=" + kTools + "zip.exe"));
  EXPECT_THAT(lines, ::testing::Contains("sed=" + kTools + "sed.exe"));
  EXPECT_THAT(lines, ::testing::Contains("error window.state 0x800A0006"));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("msgbox \"Änderungen speichern?\"")));
  // Both archives exported and listed, music with an umlaut in each.
  EXPECT_EQ(std::ranges::count(lines, R"(msgbox "fertig" "Exportieren abgeschlossen" -> ok)"), 2);
  EXPECT_EQ(std::ranges::count(lines, "music/Frühling.wav"), 2);
  EXPECT_EQ(std::ranges::count(lines, "settings.ini"), 2);
  // The .tar.bz2 archive imported into a second installation with another project open.
  EXPECT_THAT(
      lines,
      ::testing::Contains(
          R"(msgbox "Fertig" "Importieren abgeschlossen, bitte Quorvane neustarten" -> ok)"));
  // Sizes are fixed, so any change in what the import writes shows here.
  const auto probe = std::ranges::find(lines, R"(C:\Shows\Probe:)");
  ASSERT_NE(probe, lines.end());
  EXPECT_EQ(
      std::vector<std::string>(probe + 1, probe + 5),
      (std::vector<std::string>{"  Probe.stg  23 bytes", "  Sommerfest.TrackList  519 bytes",
                                "  Sommerfest.cues  52 bytes", "  Sommerfest.stg  1096 bytes"}));
  EXPECT_THAT(
      lines,
      ::testing::Contains(
          R"(Background=C:\Program Files\Quorvane\Plugins\..\Resources\Stage Images\Gartenbühne.png)"));
  EXPECT_THAT(lines, ::testing::Contains("  Frühling.wav  2044 bytes"));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("TextCommand text=\" 101\"")));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("LabelDebug text=\"Connected!\"")));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("LabelDebug text=\"Sending: seek  5000|\"")));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("qorv-host run --dmx-in ola:1 SCRIPT")));
  const auto received =
      std::ranges::find(lines, "== What the stand-in media server received, one command a line");
  ASSERT_NE(received, lines.end());
  // Everything after the heading except the last line, which is the removal message checked below.
  EXPECT_EQ(std::vector<std::string>(received + 1, lines.end() - 1),
            (std::vector<std::string>{"load  3|", "play|", "seek  5000|", "fade  1|", "stop|"}));
  EXPECT_THAT(lines.back(), ::testing::StartsWith("Removed the example installation"));
}

struct CommandCase {
  // Arguments after the program name; an empty out or err matches any output, since HasSubstr("")
  // always holds.
  std::vector<std::string> arguments;
  std::string input;  // standard input: the script of "run -"
  int status;
  std::string out;  // a part of standard output
  std::string err;  // a part of standard error
};

TEST_F(QorvHostProgramTest, ErrorsSayWhatFailedAndSetTheExitStatus) {
  PrefixBuilder(BuiltPrograms()).Build();
  const std::string made = prefix().string();
  const std::string none = (work() / "none").string();
  const std::string file = (work() / "stdout.txt").string();
  const std::string usage = "usage: qorv-host";
  const std::string empty = "the prefix folder name is empty";
  // The hint appended to the missing-prefix error for the none folder.
  const std::string init = "; to make one, run: qorv-host init-prefix \"" + none + "\"";
  const std::string bare = (work() / "bare").string();
  // A folder with only drive_c counts as a prefix yet has no plug-ins, so loading one suggests
  // init-prefix for it.
  fs::create_directories(work() / "bare" / "drive_c");
  const std::string missing_plugin =
      "line 1: load Missing: the prefix has no C:\\Program Files\\Quorvane\\Plugins\\Missing.dll;"
      " the installed plug-ins are Carrovan, VidmoorPlugin";
  const std::string no_plugins =
      "line 1: load Carrovan: the prefix has no C:\\Program Files\\Quorvane\\Plugins\\Carrovan.dll;"
      " to install the plug-ins, run: qorv-host init-prefix \"" +
      bare + "\"";
  // Status 2 marks usage errors, 3 a missing or wrong file or prefix, and 1 a failing script
  // statement. 4294967296 is one past the largest universe, and ports 0 and 99999 lie outside 1 to
  // 65535. The fifth --dmx-in passes the limit of four. The last input starts with the UTF-8 byte
  // order mark, which must be skipped.
  const CommandCase cases[] = {
      {{}, "", 2, "", "no command given"},
      {{"run"}, "", 2, "", "run needs a script, or - for standard input"},
      {{"run", "a", "b"}, "", 2, "", "run: unexpected b"},
      {{"init-prefix"}, "", 2, "", "init-prefix needs the prefix folder"},
      {{"init-prefix", "x", "--demo"}, "", 2, "", "init-prefix: unexpected --demo"},
      {{"demo", "--kept"}, "", 2, "", "demo: unexpected --kept"},
      {{"launch"}, "", 2, "", "unknown command launch"},
      {{"gui", "--prefix"}, "", 2, "", "--prefix needs a folder"},
      {{"gui", "now"}, "", 2, "", "gui: unexpected now"},
      {{"--prefix"}, "", 2, "", "--prefix needs a folder"},
      {{"run", "--dmx-in", "ola:x", "-"}, "", 2, "", "--dmx-in ola:x: expected ola:UNIVERSE"},
      {{"run", "--dmx-in", "ola:1@99999", "-"}, "", 2, "", "ola:1@99999: port must be 1 to 65535"},
      {{"run", "--dmx-in", "ola:1@0", "-"}, "", 2, "", "ola:1@0: port must be 1 to 65535"},
      {{"run", "--dmx-in", "ola:4294967296", "-"}, "", 2, "", "universe must be 0 to 4294967295"},
      {{"run", "--dmx-in", "artnet:1", "-"}, "", 2, "", "expected ola:UNIVERSE"},
      {{"run", "-", "--dmx-in"}, "", 2, "", "--dmx-in needs ola:UNIVERSE"},
      {{"run", "--dmx-in", "ola:1", "--dmx-in", "ola:2", "--dmx-in", "ola:3", "--dmx-in", "ola:4",
        "--dmx-in", "ola:5", "-"},
       "",
       2,
       "",
       "--dmx-in ola:5: at most 4 universes"},
      {{"run", "--dmx-in", "ola:1"}, "", 2, "", "run needs a script"},
      {{"gui", "--dmx-in", "ola:1@"}, "", 2, "", "expected ola:UNIVERSE"},
      {{"--help"}, "", 0, "--dmx-in ola:UNIVERSE[@PORT]", ""},
      {{"--prefix", "", "run", "-"}, "", 2, "", empty},
      {{"init-prefix", ""}, "", 2, "", empty},
      {{"--help"}, "", 0, "demo [--keep]", ""},
      {{"-h"}, "", 0, usage, ""},
      {{"--version"}, "", 0, "qorv-host ", ""},
      {{"--prefix", made, "run", none}, "", 3, "", "qorv-host: run: no script " + none},
      {{"--prefix", made, "run", work().string()}, "", 3, "", " is a folder, not a script"},
      {{"--prefix", none, "run", "-"}, "echo x", 3, "", "run: no prefix in " + none + init},
      {{"init-prefix", file}, "", 3, "", "init-prefix: " + file + " is a file, not a folder"},
      {{"--prefix", made, "run", "-"}, "load Missing", 1, "", missing_plugin},
      {{"--prefix", bare, "run", "-"}, "load Carrovan", 1, "", no_plugins},
      {{"--prefix", made, "run", "-"},
       "echo a\ncat C:\\windows",
       1,
       "a\n",
       "line 2: cat: C:\\windows is a folder, not a file"},
      {{"--prefix", made, "run", "-"},
       "cat C:\\none.txt",
       1,
       "",
       "line 1: cat: no file C:\\none.txt"},
      {{"--prefix", made, "run", "-"},
       "\xEF\xBB\xBF"
       "echo after the mark",
       0,
       "after the mark",
       ""},
  };
  for (const CommandCase& c : cases) {
    const ProgramRun run = RunQorvHost(c.arguments, c.input, work());
    const std::string shown = ::testing::PrintToString(c.arguments) + " " + c.input;
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out)) << shown;
    EXPECT_THAT(run.err, HasSubstr(c.err)) << shown;
    // HasSubstr with an empty expected error always passes, so successful runs check for empty
    // standard error separately.
    if (c.status == 0) {
      EXPECT_EQ(run.err, "") << shown;
    }
    // A usage error says what was wrong in one line, then shows the usage.
    if (c.status == 2) {
      // A usage error must give at least two lines: the message, then the usage.
      const std::vector<std::string> lines = Lines(run.err);
      ASSERT_GE(lines.size(), 2u) << shown;
      EXPECT_THAT(lines[0], ::testing::StartsWith("qorv-host: ")) << shown;
      EXPECT_THAT(lines[0], HasSubstr(c.err)) << shown;
      EXPECT_THAT(lines[1], ::testing::StartsWith("usage: qorv-host ")) << shown;
    }
  }
}

// Every command answers --help (or -h) with its own usage and what it does, on standard
// output, and does nothing else: gui opens no window, init-prefix lays out nothing.
TEST_F(QorvHostProgramTest, EveryCommandAnswersHelp) {
  const struct {
    std::vector<std::string> arguments;
    std::string usage;
  } cases[] = {
      {{"run", "--help"},
       "usage: qorv-host [--prefix DIR] run [--dmx-in ola:UNIVERSE[@PORT]]... "
       "SCRIPT|-\n"},
      {{"--prefix", prefix().string(), "run", "-", "-h"}, "usage: qorv-host [--prefix DIR] run "},
      {{"init-prefix", (work() / "new").string(), "--help"},
       "usage: qorv-host init-prefix DIR [--example]\n"},
      {{"demo", "--help"}, "usage: qorv-host demo [--keep]\n"},
      {{"gui", "--dmx-in", "--help"}, "usage: qorv-host gui [--prefix DIR] [--dmx-in "},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    // "echo ran" on standard input shows whether a command ran its script despite asking for help.
    const ProgramRun run = RunQorvHost(c.arguments, "echo ran", work());
    EXPECT_EQ(run.status, 0) << shown << run.err;
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_THAT(run.out, ::testing::StartsWith(c.usage)) << shown;
    EXPECT_THAT(run.out, HasSubstr("Exit status: 0 success")) << shown;
    EXPECT_THAT(run.out, Not(HasSubstr("ran"))) << shown;
    // Lines indented that way belong to the full program usage, which a command's own help must
    // not repeat.
    EXPECT_THAT(run.out, Not(HasSubstr("\n       qorv-host "))) << shown << " shows its own usage";
  }
  // init-prefix --help creates nothing, not even the named folder.
  EXPECT_FALSE(fs::exists(work() / "new"));
}

TEST_F(QorvHostProgramTest, PlugInsOfTheOtherKindOfBuildAskForInitPrefix) {
  PrefixBuilder(BuiltPrograms()).Build();
  const fs::path kind_file = prefix() / "build-kind";
  const bool plain = ReadHostFile(kind_file) == "plain\n";
  // Writes the other kind of build, so the installed plug-ins no longer match the program's kind.
  std::ofstream(kind_file) << (plain ? "sanitizers" : "plain") << '\n';
  const ProgramRun refused = Script("load Carrovan");
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr(std::string("Carrovan.dll comes from a build ") +
                                     (plain ? "with" : "without") + " the sanitizers"));
  EXPECT_THAT(refused.err, HasSubstr("run: qorv-host init-prefix"));
  // A plain init-prefix reinstalls plug-ins of the right kind, after which loading works.
  ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string()}, "", work()).status, 0);
  EXPECT_EQ(Script("load Carrovan").status, 0);
}

TEST_F(QorvHostProgramTest, APipedRunShowsEachStatementsOutputAtOnceAndKeepsItWhenStopped) {
  PrefixBuilder(BuiltPrograms()).Build();
  RunningQorvHost host({"--prefix", prefix().string(), "run", "-"},
                       "echo first\nload Carrovan\nenable Carrovan\nwait 600000\necho never\n",
                       work());
  EXPECT_EQ(host.ReadLine(), "first");
  EXPECT_EQ(host.ReadLine(), "True");
  EXPECT_TRUE(host.Running());
  host.Signal(SIGINT);
  // Death by SIGINT is reported as 128 plus the signal, 130 on Linux.
  EXPECT_EQ(host.Wait(), 128 + SIGINT);
}

TEST_F(QorvHostProgramTest, AnInterruptedDemoRemovesItsInstallation) {
  const qorv::testing::PortLock port_lock(12679);  // before TMPDIR, which names its lock file
  qorv::testing::ScopedEnvironment environment;
  const fs::path temp = work() / "tmp";
  fs::create_directories(temp);
  environment.Set("TMPDIR", temp.string());
  // Its output blocked, the demo stops at its first line, its folder made.
  RunningQorvHost demo({"demo"}, "", work(), /*output_blocked=*/true);
  // The demo watches for interrupts on a thread of its own, started after the folder.
  const fs::path threads = "/proc/" + std::to_string(demo.pid()) + "/task";
  // Polls the process's thread list up to 2000 times every 10 ms, about 20 seconds, until a second
  // thread shows.
  for (int tries = 0;
       tries < 2000 && std::distance(fs::directory_iterator(threads), fs::directory_iterator()) < 2;
       ++tries) {
    usleep(10'000);
  }
  ASSERT_FALSE(fs::is_empty(temp));
  ASSERT_TRUE(demo.Running());
  demo.Signal(SIGINT);
  EXPECT_EQ(demo.Wait(), 128 + SIGINT);
  // The interrupted demo must leave TMPDIR empty.
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_THAT(ReadHostFile(work() / "stderr.txt"), HasSubstr("interrupted; removed"));
}

TEST_F(QorvHostProgramTest, AKeptDemoLeavesItsInstallationAndSaysWhere) {
  const qorv::testing::PortLock port_lock(12679);  // before TMPDIR, which names its lock file
  qorv::testing::ScopedEnvironment environment;
  const fs::path temp = work() / "tmp";
  fs::create_directories(temp);
  environment.Set("TMPDIR", temp.string());
  const ProgramRun run = RunQorvHost({"demo", "--keep"}, "", work());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string last = Lines(run.out).back();
  const std::string stays = "The example installation stays in ";
  ASSERT_THAT(last, ::testing::StartsWith(stays));
  // The path sits between the heading and the first ';'.
  const fs::path kept = last.substr(stays.size(), last.find(';') - stays.size());
  // The installation lies two folders below TMPDIR.
  EXPECT_EQ(kept.parent_path().parent_path(), temp);
  // Reading the settings file through the kept prefix shows the demo's configured paths are still
  // there.
  const ProgramRun cat =
      RunQorvHost({"--prefix", kept.string(), "run", "-"}, "cat " + kSettingsFile, work());
  EXPECT_THAT(Lines(cat.out), ::testing::Contains("zip=" + kTools + "zip.exe"));
}

}  // namespace
}  // namespace qorv::host::testing
