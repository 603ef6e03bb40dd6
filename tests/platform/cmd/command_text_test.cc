/*
 * Tests the helpers that read a cmd.exe command line: finding the command after the /c switch,
 * applying the leading-quote rule, splitting words and pipelines, spotting redirection and
 * chaining, sorting switches from operands, and rebuilding the line from argv or the QORV_CMDLINE
 * variable.
 */
#include "platform/cmd/command_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace qorv::platform::cmd {
namespace {

TEST(CommandTextTest, CommandFollowsTheSwitchInAnyCase) {
  // The switch matches as /c or /C and the command is trimmed of surrounding spaces; a /k switch
  // or no switch at all yields nullopt.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"(cmd.exe /c rmdir /Q /S "C:\a b\")", R"(rmdir /Q /S "C:\a b\")"},
      {R"("C:\windows\system32\cmd.exe"   /C  move x y  )", "move x y"},
      {R"(C:\windows\system32\cmd.exe /k dir)", std::nullopt},
      {"cmd.exe", std::nullopt},
  };
  for (const auto& [line, command] : cases) {
    std::optional<std::string_view> found = CommandAfterSwitch(line);
    // The found string_view is turned into an optional string so the comparison is by content,
    // with nullopt on both sides comparing equal.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, command) << line;
  }
}

TEST(CommandTextTest, ALeadingQuoteIsKeptOnlyAroundOneSpacedProgram) {
  struct Case {
    std::string command;
    bool names_program;
    std::string read;
  };
  // When the predicate is true, only a single quoted spaced name with no parentheses keeps its
  // quotes. Two quoted parts, an unclosed quote, a name without spaces or one with parentheses
  // lose the first and last quote instead. A line not starting with a quote stays as it is.
  const Case cases[] = {
      {R"("C:\Program Files\t.exe" x)", true, R"("C:\Program Files\t.exe" x)"},
      {R"("C:\Program Files\t.exe" x)", false, R"(C:\Program Files\t.exe x)"},
      {R"("C:\Program Files\cat.exe" "C:\a b.txt" | tr)", true,
       R"(C:\Program Files\cat.exe" "C:\a b.txt | tr)"},
      {R"(""C:\Program Files\cat.exe" "C:\a b.txt" | tr")", true,
       R"("C:\Program Files\cat.exe" "C:\a b.txt" | tr)"},
      {R"("C:\a (b)\t.exe" x)", true, R"(C:\a (b)\t.exe x)"},
      {R"("C:\t.exe" x)", true, R"(C:\t.exe x)"},
      {R"("unclosed x)", true, "unclosed x"},
      {R"(rmdir /Q /S "C:\a b")", true, R"(rmdir /Q /S "C:\a b")"},
  };
  for (const Case& c : cases) {
    // The lambda ignores the text it is given and returns the case's fixed answer, so each case
    // chooses whether the quoted start names a program.
    EXPECT_EQ(WithLeadingQuoteRule(c.command, [&c](std::string_view) { return c.names_program; }),
              c.read)
        << c.command;
  }
}

TEST(CommandTextTest, QuotesToggleAndBackslashesStayLiteral) {
  // A backslash never escapes, not even before a closing quote.
  EXPECT_EQ(SplitWords(R"(move /Y "C:\tmp\q\\ddfs\*.*" "C:\Program Files\Q\Plugins\..\")"),
            (std::vector<std::string>{"move", "/Y", R"(C:\tmp\q\\ddfs\*.*)",
                                      R"(C:\Program Files\Q\Plugins\..\)"}));
  // A quote toggles quoting inside a word, runs of spaces separate words, and a bare "" gives one
  // empty word.
  EXPECT_EQ(SplitWords(R"(a"b c"d   "")"), (std::vector<std::string>{"ab cd", ""}));
}

TEST(CommandTextTest, PipelineSplitsAtUnquotedBarsOnly) {
  // The bar inside the quoted path does not split; each piece is trimmed of the spaces around the
  // bar.
  EXPECT_EQ(SplitPipeline(R"(C:\Program Files\cat.exe "C:\a|b.TrackList" | tr -cd [:print:])"),
            (std::vector<std::string_view>{R"(C:\Program Files\cat.exe "C:\a|b.TrackList")",
                                           "tr -cd [:print:]"}));
  EXPECT_EQ(SplitPipeline("a|b|c").size(), 3u);
  EXPECT_EQ(SplitPipeline(R"(rmdir "a|b")").size(), 1u);
}

TEST(CommandTextTest, RedirectionAndChainingAreNotTakenAsText) {
  EXPECT_TRUE(HasUnsupportedOperator("move a b > log"));
  EXPECT_TRUE(HasUnsupportedOperator("rmdir a & rmdir b"));
  // Operator characters inside quotes are not operators.
  EXPECT_FALSE(HasUnsupportedOperator(R"(move "a&b" "c>d")"));
}

TEST(CommandTextTest, SwitchesAreSortedFromOperands) {
  // Switches come out upper-cased in their original order, and operands keep their order too.
  Operands sorted = SortSwitches({"/q", "C:\\a", "/S", "b"});
  EXPECT_EQ(sorted.switches, (std::vector<std::string>{"/Q", "/S"}));
  EXPECT_EQ(sorted.operands, (std::vector<std::string>{"C:\\a", "b"}));
}

TEST(CommandTextTest, LineIsRebuiltFromArgumentsWithoutTheVariable) {
  // Cleared first so a value inherited from the environment cannot replace the rebuilt line.
  unsetenv("QORV_CMDLINE");
  const char* argv[] = {"cmd.exe", "/c", "rmdir", "/s", R"(C:\a b\)"};
  // Arguments are joined with single spaces; only the one holding a space is quoted, and its
  // trailing backslash stays as it is.
  EXPECT_EQ(CommandLineOf(5, argv), R"(cmd.exe /c rmdir /s "C:\a b\")");
  setenv("QORV_CMDLINE", "cmd.exe /c move a b", 1);
  // Once the variable is set, its value is returned verbatim and argv is ignored.
  EXPECT_EQ(CommandLineOf(5, argv), "cmd.exe /c move a b");
  unsetenv("QORV_CMDLINE");
}

}  // namespace
}  // namespace qorv::platform::cmd
