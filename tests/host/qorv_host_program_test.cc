// The qorv-host program as users run it, with the archiver plug-in of this build.
#include <gmock/gmock.h>

#include <algorithm>

#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "platform/winpath.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/port_lock.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTools = "C:\\Program Files\\GnuWin32\\bin\\";
const std::string kSettingsFile = "C:\\Program Files\\Quorvane\\Plugins\\Carrovan.ini";

class QorvHostProgramTest : public PrefixTest {
 protected:
  ProgramRun Script(const std::string& script) {
    return RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work());
  }
};

TEST_F(QorvHostProgramTest, InitPrefixInstallsTheArchiverAndTheExample) {
  const ProgramRun run = RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("installed Plugins\\Carrovan.dll"));
  EXPECT_THAT(run.out, HasSubstr(ExampleProjectBase()));
  EXPECT_THAT(run.out, HasSubstr("console tools run in LC_ALL=de_DE.CP1252"));
  EXPECT_TRUE(fs::is_directory(prefix() / "locale" / "de_DE.CP1252"));
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost(PluginFile("Carrovan"))));
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost("C:\\windows\\system32\\cmd.exe")));
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Carrovan.dll", "Active"), "1");
  EXPECT_TRUE(fs::is_regular_file(platform::winpath::ToHost(ExampleProjectBase() + ".stg")));
}

struct OutputCase {
  std::string script;  // run after "load Carrovan"
  std::vector<std::string> out;
};

TEST_F(QorvHostProgramTest, ScriptsDriveTheArchiversWindowsAndDialogs) {
  PrefixBuilder(BuiltPrograms()).Build();
  const std::string controls_path = "answer file " + kTools + "unzip.exe\n";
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
        "werden\"",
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
  std::string script = "project " + ExampleProjectBase() +
                       "\nload Carrovan\nconfigure Carrovan\nclick frmConfig mnuPath\n"
                       "answer file " +
                       kTools + "zip.exe\nclick frmPath cmdZip\n";
  for (const char* tool : {"unzip", "bsdtar", "tr", "cat", "sed"}) {
    script += std::string("type frmPath txtPath") + tool + " " + kTools + tool + ".exe\n";
    script += std::string("show frmPath lbl") + static_cast<char>(tool[0] - 'a' + 'A') +
              (tool + 1) + "\n";
  }
  script += "click frmPath cmdSave\nclick frmPath cmdClose\nclick frmConfig cmdClose\n";
  const ProgramRun run = Script(script);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("frmPath.lbl")) {
      EXPECT_THAT(line, HasSubstr("color=65280"));
    }
  }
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
  EXPECT_FALSE(fs::exists(fs::path(lines.front().substr(heading.size())).parent_path()));
  EXPECT_THAT(lines, ::testing::Contains("zip=" + kTools + "zip.exe"));
  EXPECT_THAT(lines, ::testing::Contains("sed=" + kTools + "sed.exe"));
  EXPECT_THAT(lines, ::testing::Contains("error window.state 0x800A0006"));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("msgbox \"Änderungen speichern?\"")));
  // Both archives exported and listed, music with an umlaut in each.
  EXPECT_EQ(std::ranges::count(lines, R"(msgbox "fertig" "Exportieren abgeschlossen")"), 2);
  EXPECT_EQ(std::ranges::count(lines, "music/Frühling.wav"), 2);
  EXPECT_EQ(std::ranges::count(lines, "settings.ini"), 2);
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("TextCommand text=\" 101\"")));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("LabelDebug text=\"Connected!\"")));
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("LabelDebug text=\"Sending: seek  5000|\"")));
  const auto received =
      std::ranges::find(lines, "== What the stand-in media server received, one command a line");
  ASSERT_NE(received, lines.end());
  EXPECT_EQ(std::vector<std::string>(received + 1, lines.end()),
            (std::vector<std::string>{"load  3|", "play|", "seek  5000|", "fade  1|", "stop|"}));
}

TEST_F(QorvHostProgramTest, CommandLineMistakesAreUsageErrors) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"run"},
                                                    {"init-prefix"},
                                                    {"init-prefix", "x", "--demo"},
                                                    {"launch"},
                                                    {"--prefix"}}) {
    const ProgramRun run = RunQorvHost(arguments, "", work());
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_THAT(run.err, HasSubstr("usage: qorv-host"));
  }
  const ProgramRun missing = RunQorvHost(
      {"--prefix", prefix().string(), "run", (work() / "none.txt").string()}, "", work());
  EXPECT_EQ(missing.status, 3);
  EXPECT_THAT(missing.err, HasSubstr("none.txt"));
}

}  // namespace
}  // namespace qorv::host::testing
