/*
 * Each case's pieces are fed in order to a fresh splitter, every command that Feed returns is
 * gathered, and then both the commands and what is left pending are checked. The cases cover a bar
 * split across pieces, bars with nothing before them, text without a bar, and an empty piece.
 */
#include "tools/command_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv::tools {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CommandSplitterTest, CommandsEndAtEachBarHoweverTheStreamArrives) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> commands;
    std::string pending;
  };
  // For example, "seek  50" followed by "00|se" gives "seek  5000|" and leaves "se" pending.
  const Case cases[] = {
      {{"play|"}, {"play|"}, ""},
      {{"play|stop|"}, {"play|", "stop|"}, ""},
      {{"lo", "ad  7", "|pl", "ay|"}, {"load  7|", "play|"}, ""},
      {{"seek  50", "00|se"}, {"seek  5000|"}, "se"},
      {{"|", "||"}, {"|", "|", "|"}, ""},
      {{"no bar"}, {}, "no bar"},
      {{""}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pieces));
    CommandSplitter splitter;
    std::vector<std::string> commands;
    for (const std::string& piece : c.pieces) {
      for (std::string& command : splitter.Feed(piece)) commands.push_back(std::move(command));
    }
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(splitter.pending(), c.pending);
  }
}

}  // namespace
}  // namespace qorv::tools
