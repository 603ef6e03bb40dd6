/*
 * Folds UTF-8 text to lower case and compares it ignoring case. ASCII takes a byte-wise path;
 * other code points go through towlower_l in a C.UTF-8 locale, and invalid bytes pass through
 * unchanged.
 */
#include "platform/text/textcase.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "platform/text/utf8.h"

namespace qorv::platform::textcase {
namespace {

locale_t Utf8Locale() {
  // Created once, on first use, and shared by every call.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

char32_t Lower(char32_t c) {
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale()));
}

}  // namespace

std::string Fold(std::string_view text) {
  if (utf8::IsAscii(text)) return FoldAscii(text);
  std::string folded;
  folded.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = utf8::Decode(text, c);
    if (length == 0) {
      folded += text.front();
      text.remove_prefix(1);
      continue;
    }
    utf8::Append(Lower(c), folded);
    text.remove_prefix(length);
  }
  return folded;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // ASCII letters fold only among themselves, so a difference at an ASCII position settles it.
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Any non-ASCII byte among the shared positions sends both whole strings to Fold.
    if (x >= 0x80 || y >= 0x80) return Fold(a) == Fold(b);
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  if (a.size() == b.size()) return true;
  bool rest_ascii = utf8::IsAscii(a.substr(common)) && utf8::IsAscii(b.substr(common));
  // When both tails are ASCII, lengths that differ cannot fold equal; a non-ASCII tail may fold to
  // a different byte count, so both strings are folded.
  return !rest_ascii && Fold(a) == Fold(b);
}

}  // namespace qorv::platform::textcase
