/*
 * Folds UTF-8 text to lower case and compares it ignoring case. Non-ASCII text is decoded with
 * mbrtoc32 under a C.UTF-8 locale switched in for the calling thread, and each code point is
 * lowered with towlower_l. Pure ASCII takes a byte-wise path that never touches a locale. Bytes
 * that cannot be decoded are copied unchanged.
 */
#include "platform/textcase.h"

#include <locale.h>
#include <wctype.h>

#include <cuchar>

namespace qorv::platform::textcase {
namespace {

locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// mbrtoc32 decodes in the thread's locale, which need not be a UTF-8 one.
class ScopedUtf8Locale {
 public:
  // uselocale affects only the calling thread, and the destructor restores the previous locale, so
  // the switch lasts only as long as Fold.
  ScopedUtf8Locale() : previous_(uselocale(Utf8Locale())) {}
  ~ScopedUtf8Locale() { uselocale(previous_); }
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  locale_t previous_;
};

// Decodes one character at `text`; returns its length in bytes, 0 when the bytes are not UTF-8.
std::size_t DecodeOne(std::string_view text, char32_t& out) {
  std::mbstate_t state{};
  std::size_t length = std::mbrtoc32(&out, text.data(), text.size(), &state);
  // mbrtoc32 returns 0 for a NUL; counting it as one byte keeps the loop moving.
  if (length == 0) return 1;  // an embedded NUL
  // The error results (size_t)-1 for invalid bytes and -2 for an incomplete sequence both exceed
  // the size, so both count as undecodable.
  if (length > text.size()) return 0;
  return length;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Fold(std::string_view utf8) {
  if (IsAscii(utf8)) return FoldAscii(utf8);
  ScopedUtf8Locale utf8_locale;
  std::string folded;
  folded.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    std::size_t length = DecodeOne(utf8, c);
    if (length == 0) {
      folded += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    // Lowered one code point at a time: U+00C4 becomes U+00E4.
    AppendUtf8(static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale())), folded);
    utf8.remove_prefix(length);
  }
  return folded;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    // Two ASCII strings of different lengths cannot match ignoring case.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
  }
  // Any non-ASCII byte in either string means both are folded in full.
  return Fold(a) == Fold(b);
}

}  // namespace qorv::platform::textcase
