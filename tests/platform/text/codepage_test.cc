/*
 * Checks conversion between single-byte code-page text and UTF-8 in both directions, and how the
 * ANSI and OEM code pages are read from QORV_ACP and QORV_OEMCP.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include "tests/platform/scoped_environment.h"

namespace qorv::platform::codepage {
namespace {

TEST(CodepageTest, BytesAndTextRoundTrip) {
  struct Case {
    std::string bytes;
    int code_page;
    std::string utf8;
  };
  // Each case must hold both ways: decoding the bytes gives the text, and encoding the text gives
  // back exactly those bytes; 65001 passes UTF-8 through unchanged.
  const Case cases[] = {
      {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC", 1252, "äöüßÄÖÜ"},
      {"\x84\x94\x81\xE1\x8E\x99\x9A", 850, "äöüßÄÖÜ"},
      {"\x80 5", 1252, "€ 5"},
      {"\x81", 1252, "\u0081"},
      {"plain ASCII", 850, "plain ASCII"},
      {"\xC3\xA4", 65001, "ä"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.bytes, c.code_page), c.utf8) << c.code_page << " " << c.utf8;
    EXPECT_EQ(FromUtf8(c.utf8, c.code_page), c.bytes) << c.code_page << " " << c.utf8;
  }
}

TEST(CodepageTest, EveryByteDecodesAndComesBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  // All 256 byte values must survive decoding and re-encoding, so each byte has to decode to a
  // distinct character.
  for (int code_page : {1252, 850}) EXPECT_EQ(FromUtf8(ToUtf8(all, code_page), code_page), all);
}

TEST(CodepageTest, CharactersACodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(FromUtf8("5 €", 850), "5 ?");
  EXPECT_EQ(FromUtf8("日本", 1252), "??");
  // A byte that is not valid UTF-8 also becomes a single question mark.
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b",
                     1252),
            "a?b");
}

TEST(CodepageTest, CodePagesComeFromTheEnvironment) {
  testing::ScopedEnvironment environment;
  environment.Unset("QORV_ACP");
  environment.Unset("QORV_OEMCP");
  // With neither variable set, the defaults are 1252 and 850.
  EXPECT_EQ(AnsiCodePage(), 1252);
  EXPECT_EQ(OemCodePage(), 850);
  environment.Set("QORV_ACP", "65001");
  environment.Set("QORV_OEMCP", "437");
  EXPECT_EQ(AnsiCodePage(), 65001);
  EXPECT_EQ(OemCodePage(), 437);
  EXPECT_EQ(Utf8ToAnsi("ä"), "ä");
  EXPECT_EQ(OemToUtf8("\x84"), "ä");
  environment.Set("QORV_ACP", "not a number");
  // A value that does not parse falls back to the default.
  EXPECT_EQ(AnsiCodePage(), 1252);
}

}  // namespace
}  // namespace qorv::platform::codepage
