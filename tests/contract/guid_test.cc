/*
 * Tests the GUID type. MakeGuid and ParseGuid read the braced text form into data1, data2, data3
 * and the eight data4 bytes, and ToString writes it back in upper case. Parsing rejects any text
 * that departs from the exact form.
 */
#include "contract/guid.h"

#include <gtest/gtest.h>

namespace qorv::com {
namespace {

constexpr GUID kSample = MakeGuid("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

TEST(GuidTest, ParsesFieldsOfTheBracedForm) {
  EXPECT_EQ(kSample.data1, 0x6B29FC40u);
  EXPECT_EQ(kSample.data2, 0xCA47u);
  EXPECT_EQ(kSample.data3, 0x1067u);
  // The last two groups fill data4 in text order, 4 hex digits and then 12, for eight bytes in
  // all.
  const std::array<uint8_t, 8> tail{0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};
  EXPECT_EQ(kSample.data4, tail);
}

TEST(GuidTest, FormatsUpperCaseAndRoundTrips) {
  EXPECT_EQ(ToString(kSample), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  // Hex digits are accepted in either case.
  const auto lower = ParseGuid("{6b29fc40-ca47-1067-b31d-00dd010662da}");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(*lower, kSample);
  EXPECT_EQ(ParseGuid(ToString(*lower)), kSample);
}

TEST(GuidTest, RejectsMalformedText) {
  const char* const malformed[] = {
      "",
      "6B29FC40-CA47-1067-B31D-00DD010662DA",     // no braces
      "{6B29FC40-CA47-1067-B31D-00DD010662D}",    // one digit short
      "{6B29FC40-CA47-1067-B31D-00DD010662DAA}",  // one digit long
      "{6B29FC40-CA47-1067-B31D00DD-010662DA}",   // dash misplaced
      "{6B29FC4G-CA47-1067-B31D-00DD010662DA}",   // not a hex digit
      "(6B29FC40-CA47-1067-B31D-00DD010662DA)",   // wrong brackets
  };
  // Each malformed text gives an empty optional rather than a partial GUID.
  for (const char* text : malformed) EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

}  // namespace
}  // namespace qorv::com
