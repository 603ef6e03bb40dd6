/*
 * Checks how a command channel value picks a media command text and how two seek channels become a
 * position. Values 1 to 255 fall into fifteen bands of seventeen values, each with its own
 * keyword. Zero and everything outside that range give an empty text. Keywords that carry a number
 * use FormatNumber: a blank before a non-negative number, a minus sign otherwise. SeekPosition
 * throws platform::Error with kOverflow once its arithmetic leaves 32 bits.
 */
#include "mediaremote/command_bands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "mediaremote/media_command.h"
#include "platform/error.h"

namespace qorv::vidmoor {
namespace {

// The parameter and seek values given to every CommandText call that does not vary them.
constexpr int32_t kParameter = 7;
constexpr int32_t kSeek = 5000;

TEST(CommandBandsTest, EveryBandEdgeSelectsItsCommand) {
  struct Case {
    int32_t value;
    std::string command;
  };
  // The first and last value of every band, then 256 and both int32 limits, which all select
  // nothing.
  const Case cases[] = {
      {-1, ""},
      {0, ""},
      {1, "svsel  7|"},
      {17, "svsel  7|"},
      {18, "svselm  7|"},
      {34, "svselm  7|"},
      {35, "load  7|"},
      {51, "load  7|"},
      {52, "play|"},
      {68, "play|"},
      {69, "stop|"},
      {85, "stop|"},
      {86, "show|"},
      {102, "show|"},
      {103, "hide|"},
      {119, "hide|"},
      {120, "seek  5000|"},
      {136, "seek  5000|"},
      {137, "vol  7|"},
      {153, "vol  7|"},
      {154, "fade  1|"},
      {170, "fade  1|"},
      {171, "fadeval  7|"},
      {187, "fadeval  7|"},
      {188, "autosh  1|"},
      {204, "autosh  1|"},
      {205, "next|"},
      {221, "next|"},
      {222, "prev|"},
      {238, "prev|"},
      {239, "clr|"},
      {255, "clr|"},
      {256, ""},
      {std::numeric_limits<int32_t>::min(), ""},
      {std::numeric_limits<int32_t>::max(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(CommandText(c.value, kParameter, kSeek), c.command);
    // Only the seek band, 120 to 136, counts as a seek value.
    EXPECT_EQ(IsSeekValue(c.value), c.value >= 120 && c.value <= 136);
  }
}

// Parameters go out as received; fade and autosh carry the remainder with the dividend's
// sign, and a negative number stands right after the keyword's blank.
TEST(CommandBandsTest, ParametersAndTheirRemaindersModuloTwo) {
  struct Case {
    int32_t value;
    int32_t parameter;
    std::string command;
  };
  // fade and autosh send parameter % 2 with C++ truncation: -3 gives -1 ("fade -1|") and -4 gives
  // 0, printed with a blank.
  const Case cases[] = {
      {154, 7, "fade  1|"},     {154, 8, "fade  0|"},    {154, 0, "fade  0|"},
      {154, -3, "fade -1|"},    {154, -4, "fade  0|"},   {188, 255, "autosh  1|"},
      {188, 254, "autosh  0|"}, {188, -1, "autosh -1|"}, {137, 255, "vol  255|"},
      {35, 0, "load  0|"},      {35, -5, "load -5|"},    {171, 300, "fadeval  300|"},
      {1, 12, "svsel  12|"},    {18, 12, "svselm  12|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + " parameter " + std::to_string(c.parameter));
    EXPECT_EQ(CommandText(c.value, c.parameter, kSeek), c.command);
  }
}

TEST(CommandBandsTest, SeekPositionsSpanZeroToTenThousand) {
  struct Case {
    int32_t high;
    int32_t low;
    int32_t position;
  };
  // The table fits (high*256+low)*10000/65535 rounded to nearest. For example, (128,0) gives
  // 32768*10000/65535 = 5000.08, which becomes 5000. (0,4) gives 0.61, which becomes 1, and
  // (255,255) gives 10000.
  const Case cases[] = {{0, 0, 0},         {128, 0, 5000}, {1, 0, 39}, {0, 4, 1},
                        {255, 255, 10000}, {0, 1, 0},      {0, 7, 1},  {255, 0, 9961}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.high) + "/" + std::to_string(c.low));
    EXPECT_EQ(SeekPosition(c.high, c.low), c.position);
  }
  EXPECT_EQ(CommandText(120, kParameter, SeekPosition(0, 0)), "seek  0|");
}

TEST(CommandBandsTest, SeekArithmeticBeyondThirtyTwoBitsIsAnOverflow) {
  // 838*256+220 = 214748; times 10000 gives 2147480000, just under 2147483647. One more low step
  // passes it, as do 8388608*256 and int32 max times 10000.
  EXPECT_EQ(SeekPosition(838, 220), 32768);  // the largest position that still fits
  for (const auto& [high, low] : {std::pair{838, 221}, std::pair{8388608, 0},
                                  std::pair{0, std::numeric_limits<int32_t>::max()}}) {
    SCOPED_TRACE(std::to_string(high) + "/" + std::to_string(low));
    try {
      SeekPosition(high, low);
      ADD_FAILURE() << "no overflow";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.number(), platform::kOverflow);
    }
  }
}

TEST(MediaCommandTest, NumbersFollowTheirKeywordWithABlankOrAMinusSign) {
  EXPECT_EQ(FormatNumber(0), " 0");
  EXPECT_EQ(FormatNumber(5000), " 5000");
  EXPECT_EQ(FormatNumber(-7), "-7");
  EXPECT_EQ(FormatNumber(std::numeric_limits<int32_t>::min()), "-2147483648");
  // The keyword already ends in a blank and a non-negative number brings its own, hence two blanks
  // before 7 and the closing "|".
  EXPECT_EQ(CommandWithNumber("load ", 7), "load  7|");
  EXPECT_EQ(CommandWithNumber("seek ", 5000),
            std::string("\x73\x65\x65\x6B\x20\x20\x35\x30\x30\x30\x7C"));
}

}  // namespace
}  // namespace qorv::vidmoor
