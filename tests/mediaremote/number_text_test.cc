/*
 * Checks how a start-address text becomes a whole number: LeadingNumber reads the number at the
 * front of the text, RoundToInt32 rounds it to a 32-bit value, and the table fixes which forms are
 * read, how halves round and where overflow begins.
 */
#include "mediaremote/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/error.h"

namespace qorv::vidmoor {
namespace {

// The whole number a start-address text gives, or nullopt for an overflow.
std::optional<int32_t> StartAddress(const std::string& text) {
  try {
    return RoundToInt32(LeadingNumber(text));
  } catch (const platform::Error& error) {
    // Only an overflow is an expected failure; any other error number fails the case, though
    // nullopt is still returned.
    EXPECT_EQ(error.number(), platform::kOverflow);
    return std::nullopt;
  }
}

TEST(NumberTextTest, StartAddressTexts) {
  struct Case {
    std::string text;
    std::optional<int32_t> number;
  };
  // Halves round to even (2.5 gives 2, 3.5 gives 4), spaces, tabs and line feeds between digits
  // are skipped while a carriage return ends the number, an exponent without digits is ignored,
  // and &H or &O read hex or octal digits up to the first that does not fit.
  const Case cases[] = {
      {"", 0},
      {"  12", 12},
      {"12abc", 12},
      {" 101", 101},
      {"1 2", 12},
      {"\t1\n3", 13},
      {"1\r3", 1},
      {"abc", 0},
      {"-7", -7},
      {"+7", 7},
      {"- 7", -7},
      {"&H10", 16},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o19", 1},
      {"&H", 0},
      {"&X10", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"0.5", 0},
      {".5", 0},
      {"2.51", 3},
      {"1e3", 1000},
      {"1D2", 100},
      {"1.5E+1", 15},
      {"25e-1", 2},
      {"1e", 1},
      {"1e+x", 1},
      {"12.3.4", 12},
      {"1e-400", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483647.5", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"1e10", std::nullopt},
      {"1e400", std::nullopt},
      {"&HFFFFFFFF", std::nullopt},
      {"&H" + std::string(300, 'F'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(StartAddress(c.text), c.number);
  }
}

}  // namespace
}  // namespace qorv::vidmoor
