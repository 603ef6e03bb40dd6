/*
 * Runs script text through a ScriptRunner over a fresh HostSession and checks what it prints, its
 * error text and its exit status. Each Run feeds the script from a string stream and collects
 * standard output as lines and errors as one string. The fixture rebuilds the prefix before every
 * test, so each test starts with one plug-in installed and nothing loaded. Failing scripts get a
 * trailing "echo after" to show that one bad statement gives one "line N: " error and the runner
 * goes on.
 */
#include "host/script/script_runner.h"

#include <gmock/gmock.h>

#include <sstream>

#include "host/prefix/host_files.h"
#include "host/prefix/prefix_builder.h"
#include "host/script/statement.h"
#include "tests/host/host_test_support.h"

namespace qorv::host::testing {
namespace {

// What one Run leaves behind: the runner's status, its output split into lines, and its error
// stream unsplit, so a test can count error lines itself.
struct ScriptResult {
  int status = -1;
  std::vector<std::string> out;
  std::string err;
};

// A prefix with the tests' own plug-in FakeLight installed, and a host session on it.
class ScriptRunnerTest : public PrefixTest {
 protected:
  // The first of the builder's four brace lists names the test plug-in; the other three stay
  // empty.
  void SetUp() override { PrefixBuilder({{QORV_FAKE_PLUGIN}, {}, {}, {}}).Build(); }

  ScriptResult Run(const std::string& script) {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(script);
    // The session's line callback writes into the same stream as the runner, so plug-in output
    // such as the msgbox lines lands in result.out in the order it happened.
    HostSession session([&out](const std::string& line) { out << line << '\n'; });
    ScriptResult result;
    result.status = ScriptRunner(session, out, err).Run(in);
    result.out = Lines(out.str());
    result.err = err.str();
    // The session is gone once Run returns, so the project name is copied here for
    // ProjectOpensTheStageFileOfItsBaseFilename to check.
    project_name_ = session.helper().project().name;
    return result;
  }

  std::string project_name_;
};

struct OutputCase {
  std::string script;
  std::vector<std::string> out;
};

TEST_F(ScriptRunnerTest, StatementsPrintWhatTheyDo) {
  // An echo keeps the text after one blank exactly, inner and trailing blanks included. A "#"
  // inside a word, as in "C:\Show#2", stays. A "#" after whitespace starts a comment, so "echo #"
  // prints an empty line. CR-LF endings and a tab before the keyword are accepted.
  const OutputCase cases[] = {
      {"echo Hallo  Welt ", {"Hallo  Welt "}},
      {"echo", {""}},
      {"# a comment\n   # an indented one\n\r\n\techo x\r\n", {"x"}},
      {"echo C:\\Show#2  # a comment after the statement\necho x\t#tab\necho #",
       {"C:\\Show#2", "x", ""}},
      {"load FakeLight  # the test plug-in\nenable FakeLight # answers True", {"True"}},
      {"wait 5", {}},
      {"load FakeLight\nconfigure FakeLight\nenable FakeLight\ndisable FakeLight\nterm "
       "FakeLight",
       {"False", "True", "False", "True"}},
      {"load FakeLight\ninfo fakelight",
       {"ModuleGuid={6B0C3E51-2F7A-4C1D-9E2B-7A5D4C3B2A19}", "ModuleName=Fake Light",
        "ModuleDescription=", "ModuleAuthor=", "Flag1=False", "Flag2=False", "Flag3=False",
        "Flag4=False", "Flag5=False", "Flag6=True", "Kind=2", "WindowName=", "Window=none",
        "Messages=15"}},
      {"load FakeLight\nwindow FakeLight load\nwindow FakeLight isopen\nwindow FakeLight state 1",
       {"error window.load 0x80004002", "error window.isopen 0x80004002",
        "error window.state 0x80004002"}},
      {"dmx 1 255", {}},
      {"load FakeLight\ndmx 7 200\ndmx 512 0",
       {"msgbox \"FakeLight\" \"15 7 200 reads 200\" -> ok",
        "msgbox \"FakeLight\" \"15 512 0 reads 0\" -> ok"}},
  };
  for (const OutputCase& c : cases) {
    const ScriptResult result = Run(c.script);
    // Status 0 means no statement failed; the error text is shown when that does not hold.
    EXPECT_EQ(result.status, 0) << c.script << "\n" << result.err;
    EXPECT_EQ(result.out, c.out) << c.script;
  }
}

TEST_F(ScriptRunnerTest, CatPrintsAWindowsTextFile) {
  // An umlaut line and an empty line must both come back unchanged.
  WriteTextLines("C:\\notiz.txt", {"Grüße", "", "zweite Zeile"});
  const ScriptResult result = Run("cat C:\\notiz.txt");
  EXPECT_EQ(result.out, (std::vector<std::string>{"Grüße", "", "zweite Zeile"}));
}

TEST_F(ScriptRunnerTest, FilesListsAFoldersEntriesByName) {
  WriteBytes("C:\\Ablage\\zwei.txt", "12");
  WriteBytes("C:\\Ablage\\Bühne.png", "");
  MakeFolder("C:\\Ablage\\innen");
  // The folder is named in another case than it was made in, yet it is found. The header repeats
  // the path as written. Entries come sorted by name, with folders marked by a trailing backslash
  // and files by their size.
  const ScriptResult result = Run("files C:\\ablage");
  EXPECT_EQ(result.out, (std::vector<std::string>{"C:\\ablage:", "  Bühne.png  0 bytes",
                                                  "  innen\\", "  zwei.txt  2 bytes"}));
}

TEST_F(ScriptRunnerTest, ProjectOpensTheStageFileOfItsBaseFilename) {
  WriteTextLines("C:\\Shows\\Stadt Fest\\Stadt Fest.stg", {"[General]", "ProjectName=Altstadt"});
  // The path has no extension; the project found is the ".stg" file of that base name, and its
  // name comes from the ProjectName key.
  EXPECT_EQ(Run("project C:\\Shows\\Stadt Fest\\Stadt Fest").status, 0);
  EXPECT_EQ(project_name_, "Altstadt");
}

struct ErrorCase {
  std::string script;
  int failing_line;
};

TEST_F(ScriptRunnerTest, AStatementThatCannotRunIsReportedAndTheScriptGoesOn) {
  // Keywords are case-sensitive ("ECHO" fails) and DMX values above 255 or channel 0 fail. A
  // plug-in loaded once cannot be loaded again under a name that differs only in case.
  const ErrorCase cases[] = {
      {"frobnicate", 1},
      {"# first\nECHO upper case is no statement", 2},
      {"dmx 0 1", 1},
      {"dmx 1 256", 1},
      {"dmx 1", 1},
      {"dmx eins 1", 1},
      {"wait -5", 1},
      {"info Nothing", 1},
      {"load Nothing", 1},
      {"load FakeLight\nload fakelight", 2},
      {"load FakeLight\nwindow FakeLight fly", 2},
      {"load FakeLight\nconfigure FakeLight now", 2},
      {"click frmNone cmdX", 1},
      {"show frmNone lblX", 1},
      {"type frmNone txtX text", 1},
      {"answer msgbox maybe", 1},
      {"answer chat hello", 1},
      {"answer file", 1},
      {"project Shows\\Relative", 1},
      {"project C:\\missing\\Projekt", 1},
      {"cat C:\\missing.txt", 1},
      {"files C:\\missing", 1},
  };
  for (const ErrorCase& c : cases) {
    // The appended echo is one line past the failing one, so failing_line counts from the first
    // line of c.script.
    const ScriptResult result = Run(c.script + "\necho after");
    EXPECT_EQ(result.status, 1) << c.script;
    EXPECT_THAT(result.err, ::testing::StartsWith("line " + std::to_string(c.failing_line) + ": "))
        << c.script;
    // Exactly one error line: the failure does not cascade into the appended echo.
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    ASSERT_FALSE(result.out.empty()) << c.script;
    EXPECT_EQ(result.out.back(), "after") << c.script;
  }
}

// The media remote's window has no IExternalWindow: the host shows and hides the form
// itself, loading it on first show.
class ToolWindowScriptTest : public ScriptRunnerTest {
 protected:
  // Installs only the media remote plug-in in place of FakeLight.
  void SetUp() override { PrefixBuilder({{QORV_VIDMOOR_PLUGIN}, {}, {}, {}}).Build(); }
};

TEST_F(ToolWindowScriptTest, TheHostShowsAndHidesAFormWithoutExternalWindow) {
  // The click sets the label to "Disconnected" and show prints it. The dmx and hide statements
  // print nothing, isopen reports an error line, and term prints "False".
  const ScriptResult shown =
      Run("load VidmoorPlugin\nwindow VidmoorPlugin show\nclick VidmoorForm CommandDisconnect\n"
          "show VidmoorForm LabelDebug\ndmx 1 60\nwindow VidmoorPlugin hide\n"
          "window VidmoorPlugin isopen\nterm VidmoorPlugin");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, (std::vector<std::string>{
                           "VidmoorForm.LabelDebug text=\"Disconnected\" value=0 enabled=True "
                           "color=0",
                           "error window.isopen 0x80004002", "False"}));

  const ScriptResult hidden =
      Run("load VidmoorPlugin\nwindow VidmoorPlugin hide\n"
          "click VidmoorForm CommandConnect\necho after");
  EXPECT_EQ(hidden.status, 1);
  EXPECT_THAT(hidden.err, ::testing::StartsWith("line 3: VidmoorForm is loaded but not shown"));
}

TEST(StatementTest, RestKeepsTheTextAfterOneBlankAsWritten) {
  // Word 0 is the keyword; Rest(3) is the text after words 0 to 2 and one blank, so the second
  // blank and the trailing blank stay. With nothing after that one blank, or no blank at all, it
  // is empty. Number(3, -5, 5) reads word 3 within those bounds.
  const Statement statement("type frmPath txtPathzip  C:\\Program Files\\zip.exe ");
  EXPECT_EQ(statement.keyword(), "type");
  EXPECT_EQ(statement.Rest(3), " C:\\Program Files\\zip.exe ");
  EXPECT_EQ(Statement("type frmPath txtPathzip").Rest(3), "");
  EXPECT_EQ(Statement("type frmPath txtPathzip ").Rest(3), "");
  EXPECT_EQ(Statement("window Carrovan state -3").Number(3, -5, 5), -3);
}

}  // namespace
}  // namespace qorv::host::testing
