/*
 * Checks SplitArguments against the runtime's argument rules, one parameterized case per quoting
 * or backslash rule, and ProgramCandidates, which lists every way the start of a line could name a
 * program, each with the rest of the line.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv::platform::command_line {
namespace {

// One line of text and the arguments it must split into.
struct SplitCase {
  std::string text;
  std::vector<std::string> arguments;
};

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, FollowsTheRuntimeRules) {
  EXPECT_EQ(SplitArguments(GetParam().text), GetParam().arguments) << GetParam().text;
}

// Backslashes are literal unless they come before a quote. For a\\\"b the first two backslashes
// give one and the third makes the quote literal, so the result is a\"b. Inside quotes a doubled
// quote gives one literal quote. An unquoted space always ends an argument, so C:\Program Files\x
// becomes two arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitArgumentsTest,
    ::testing::Values(SplitCase{"a b\tc", {"a", "b", "c"}}, SplitCase{"   a   ", {"a"}},
                      SplitCase{"", {}}, SplitCase{R"("a b" c)", {"a b", "c"}},
                      SplitCase{R"(a"b c"d e)", {"ab cd", "e"}}, SplitCase{R"("")", {""}},
                      SplitCase{R"(a\b \\c\\)", {R"(a\b)", R"(\\c\\)"}},
                      SplitCase{R"("a\\" b)", {R"(a\)", "b"}}, SplitCase{R"("a\" b)", {R"(a" b)"}},
                      SplitCase{R"(a\\\"b)", {R"(a\"b)"}},
                      SplitCase{R"(a\\\\"b c")", {R"(a\\b c)"}},
                      SplitCase{R"("a""b" c)", {R"(a"b)", "c"}}, SplitCase{R"(\"a\")", {R"("a")"}},
                      SplitCase{R"(-C "C:\windows\temp\qorv_carrovan")",
                                {"-C", R"(C:\windows\temp\qorv_carrovan)"}},
                      SplitCase{R"("C:\dir\")", {R"(C:\dir")"}},
                      SplitCase{R"(C:\Program Files\x)", {R"(C:\Program)", R"(Files\x)"}}));

// A line, and the program and rest pairs it must yield, in order.
struct CandidateCase {
  std::string line;
  std::vector<std::pair<std::string, std::string>> candidates;
};

class ProgramCandidatesTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(ProgramCandidatesTest, ListsProgramsShortestFirst) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const ProgramCandidate& candidate : ProgramCandidates(GetParam().line)) {
    // The rest is copied into a std::string so the pairs compare with the expected strings.
    found.emplace_back(candidate.program, std::string(candidate.rest));
  }
  EXPECT_EQ(found, GetParam().candidates) << GetParam().line;
}

// An unquoted program may end at each space, and its rest starts with that space; the whole line
// counts only when it does not end in a space. A quoted program gives one candidate with its
// quotes removed, even when the closing quote is missing, and a line of only spaces gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramCandidatesTest,
    ::testing::Values(CandidateCase{"zip.exe -r", {{"zip.exe", " -r"}, {"zip.exe -r", ""}}},
                      CandidateCase{R"( "C:\a b\x.exe" "y z")", {{R"(C:\a b\x.exe)", R"( "y z")"}}},
                      CandidateCase{R"("C:\a b\x.exe)", {{R"(C:\a b\x.exe)", ""}}},
                      CandidateCase{R"(C:\Program Files\G\zip.exe -r  -9)",
                                    {{R"(C:\Program)", R"( Files\G\zip.exe -r  -9)"},
                                     {R"(C:\Program Files\G\zip.exe)", " -r  -9"},
                                     {R"(C:\Program Files\G\zip.exe -r)", "  -9"},
                                     {R"(C:\Program Files\G\zip.exe -r  -9)", ""}}},
                      CandidateCase{"a b ", {{"a", " b "}, {"a b", " "}}},
                      CandidateCase{"  ", {}}));

}  // namespace
}  // namespace qorv::platform::command_line
