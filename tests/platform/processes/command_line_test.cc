/*
 * Table tests for two parsers of a Windows-style command line. SplitArguments turns text into
 * arguments under the runtime's quoting and backslash rules. ProgramCandidates lists each way the
 * line may begin with a program name, together with the rest of the line. Each case's name becomes
 * its test name through CaseName.
 */
#include "platform/processes/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"

namespace qorv::platform::command_line {
namespace {

// This is one splitting case: its name, the raw text and the arguments expected in order.
struct SplitCase {
  std::string name;
  std::string text;
  std::vector<std::string> arguments;
};

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, FollowsTheRuntimeRules) {
  // The text is streamed so that a failing case shows its input.
  EXPECT_EQ(SplitArguments(GetParam().text), GetParam().arguments) << GetParam().text;
}

// Backslashes are literal unless a quote follows them. Then 2n backslashes give n backslashes and
// the quote toggles quoting, while 2n+1 give n backslashes and a literal quote. For example,
// a\\\"b gives a\"b. Inside quotes, a doubled quote gives one quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitArgumentsTest,
    ::testing::Values(
        SplitCase{"BlanksAndTabsSeparate", "a b\tc", {"a", "b", "c"}},
        SplitCase{"OuterBlanksVanish", "   a   ", {"a"}},
        SplitCase{"EmptyLineHasNoArguments", "", {}},
        SplitCase{"QuotesHoldBlanks", R"("a b" c)", {"a b", "c"}},
        SplitCase{"QuotesInsideAWord", R"(a"b c"d e)", {"ab cd", "e"}},
        SplitCase{"EmptyQuotesGiveAnEmptyArgument", R"("")", {""}},
        SplitCase{"BackslashesAloneStayLiteral", R"(a\b \\c\\)", {R"(a\b)", R"(\\c\\)"}},
        SplitCase{"DoubledBackslashBeforeAQuote", R"("a\\" b)", {R"(a\)", "b"}},
        SplitCase{"EscapedQuote", R"("a\" b)", {R"(a" b)"}},
        SplitCase{"OddBackslashesBeforeAQuote", R"(a\\\"b)", {R"(a\"b)"}},
        SplitCase{"EvenBackslashesBeforeAQuote", R"(a\\\\"b c")", {R"(a\\b c)"}},
        SplitCase{"DoubledQuoteInsideQuotes", R"("a""b" c)", {R"(a"b)", "c"}},
        SplitCase{"EscapedQuotesAroundAWord", R"(\"a\")", {R"("a")"}},
        SplitCase{"QuotedWindowsPath",
                  R"(-C "C:\windows\temp\qorv_carrovan")",
                  {"-C", R"(C:\windows\temp\qorv_carrovan)"}},
        SplitCase{"TrailingBackslashEscapesTheQuote", R"("C:\dir\")", {R"(C:\dir")"}},
        SplitCase{
            "UnquotedSpacedPathSplits", R"(C:\Program Files\x)", {R"(C:\Program)", R"(Files\x)"}}),
    qorv::testing::CaseName());

// This is one candidate case: the line and the expected program and rest pairs, shortest program
// first.
struct CandidateCase {
  std::string name;
  std::string line;
  std::vector<std::pair<std::string, std::string>> candidates;
};

class ProgramCandidatesTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(ProgramCandidatesTest, ListsProgramsShortestFirst) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const ProgramCandidate& candidate : ProgramCandidates(GetParam().line)) {
    // Each candidate's rest is turned into a std::string so that the pairs compare directly with
    // the expected ones.
    found.emplace_back(candidate.program, std::string(candidate.rest));
  }
  EXPECT_EQ(found, GetParam().candidates) << GetParam().line;
}

// An unquoted line gives a candidate at each run of blanks that follows a word, plus the whole
// line. So "a b " gives "a" and "a b", and the trailing blank adds none. A quoted program gives
// exactly one candidate, with its rest keeping the leading blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramCandidatesTest,
    ::testing::Values(
        CandidateCase{
            "BareProgramWithArgument", "zip.exe -r", {{"zip.exe", " -r"}, {"zip.exe -r", ""}}},
        CandidateCase{
            "QuotedProgramPath", R"( "C:\a b\x.exe" "y z")", {{R"(C:\a b\x.exe)", R"( "y z")"}}},
        CandidateCase{"UnclosedQuoteRunsToTheEnd", R"("C:\a b\x.exe)", {{R"(C:\a b\x.exe)", ""}}},
        CandidateCase{"SpacedPathTriedAtEachBlank",
                      R"(C:\Program Files\G\zip.exe -r  -9)",
                      {{R"(C:\Program)", R"( Files\G\zip.exe -r  -9)"},
                       {R"(C:\Program Files\G\zip.exe)", " -r  -9"},
                       {R"(C:\Program Files\G\zip.exe -r)", "  -9"},
                       {R"(C:\Program Files\G\zip.exe -r  -9)", ""}}},
        CandidateCase{"TrailingBlankAddsNoCandidate", "a b ", {{"a", " b "}, {"a b", " "}}},
        CandidateCase{"BlankLineHasNoProgram", "  ", {}}),
    qorv::testing::CaseName());

}  // namespace
}  // namespace qorv::platform::command_line
