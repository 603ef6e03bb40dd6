/*
 * Converts between Windows 8-bit code pages and UTF-8 through per-code-page byte tables. TableFor
 * builds each table once through iconv and keeps it for the life of the process under a mutex, so
 * ToUtf8 and FromUtf8 do one look-up per byte or code point. Code page 65001 skips the tables and
 * copies the text. The code page numbers come from environment variables with fixed fallbacks.
 */
#include "platform/text/codepage.h"

#include <iconv.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/text/utf8.h"

namespace qorv::platform::codepage {
namespace {

constexpr int kUtf8 = 65001;

// One byte per character both ways, built once per code page through iconv, so conversions
// on the hot path are table look-ups.
class ByteTable {
 public:
  explicit ByteTable(int code_page) {
    // The identity is filled first, so any byte iconv cannot convert keeps its own value.
    for (int byte = 0; byte < 256; ++byte) to_unicode_[byte] = static_cast<char32_t>(byte);
    FillFromIconv(code_page);
    // Filled downward, so when two bytes decode to the same code point the lower byte is written
    // last and wins.
    for (int byte = 255; byte >= 0; --byte)
      from_unicode_[to_unicode_[byte]] = static_cast<char>(byte);
  }

  char32_t Decode(unsigned char byte) const { return to_unicode_[byte]; }

  char Encode(char32_t code_point) const {
    // Fast path for ASCII code points the page maps to themselves: 'A' returns 'A' without
    // hashing.
    if (code_point < 0x80 && to_unicode_[code_point] == code_point) {
      return static_cast<char>(code_point);
    }
    auto found = from_unicode_.find(code_point);
    return found == from_unicode_.end() ? '?' : found->second;
  }

 private:
  // Bytes the code page leaves undefined keep their own value as code point, as on Windows.
  void FillFromIconv(int code_page) {
    iconv_t converter = iconv_open("UTF-32LE", ("CP" + std::to_string(code_page)).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return;
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      char* in_pointer = &in;
      std::size_t in_left = 1;
      unsigned char out[8];
      char* out_pointer = reinterpret_cast<char*>(out);
      std::size_t out_left = sizeof out;
      // Resets the shift state, so every byte is converted from the initial state.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      bool ok = iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left) == 0;
      // Only exactly one UTF-32 unit of four bytes counts; a byte that yields none or two keeps
      // its identity value.
      if (ok && out_left == sizeof out - 4) {
        to_unicode_[byte] = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
      }
    }
    iconv_close(converter);
  }

  std::array<char32_t, 256> to_unicode_{};
  std::unordered_map<char32_t, char> from_unicode_;
};

const ByteTable& TableFor(int code_page) {
  static std::mutex mutex;
  // Map nodes never move, so returned references stay valid after later insertions; try_emplace
  // builds a table only on the first request for that page.
  static std::map<int, ByteTable> tables;
  std::lock_guard lock(mutex);
  return tables.try_emplace(code_page, code_page).first->second;
}

int CodePageFromEnvironment(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return fallback;
  int value = 0;
  std::string_view view(text);
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // Rejects trailing text, zero and negatives: "1252x" or "0" give the fallback.
  bool whole = error == std::errc() && end == view.data() + view.size() && value > 0;
  return whole ? value : fallback;
}

}  // namespace

int AnsiCodePage() { return CodePageFromEnvironment("QORV_ACP", 1252); }

int OemCodePage() { return CodePageFromEnvironment("QORV_OEMCP", 850); }

std::string ToUtf8(std::string_view bytes, int code_page) {
  if (code_page == kUtf8) return std::string(bytes);
  const ByteTable& table = TableFor(code_page);
  std::string utf8;
  // Non-ASCII bytes grow to two or three bytes, so one eighth is added as a guess.
  utf8.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char byte : bytes) utf8::Append(table.Decode(byte), utf8);
  return utf8;
}

std::string FromUtf8(std::string_view text, int code_page) {
  if (code_page == kUtf8) return std::string(text);
  const ByteTable& table = TableFor(code_page);
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    char32_t code_point = 0;
    std::size_t length = utf8::Decode(text, code_point);
    // Each byte that is not valid UTF-8 becomes one '?' and is skipped on its own.
    bytes += length == 0 ? '?' : table.Encode(code_point);
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return bytes;
}

}  // namespace qorv::platform::codepage
