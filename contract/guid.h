#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv::com {

struct GUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  friend bool operator==(const GUID&, const GUID&) = default;
};

namespace guid_detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::optional<uint32_t> Hex(std::string_view text, size_t at, size_t digits) {
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = HexDigit(text[at + i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace guid_detail

// Parses the braced registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in
// either case); anything else gives nullopt.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-') {
    return std::nullopt;
  }
  // Offset and digit count of each field; data4 is eight single bytes.
  constexpr size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  const auto d1 = guid_detail::Hex(text, 1, 8);
  const auto d2 = guid_detail::Hex(text, 10, 4);
  const auto d3 = guid_detail::Hex(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  GUID guid{*d1, static_cast<uint16_t>(*d2), static_cast<uint16_t>(*d3), {}};
  for (size_t i = 0; i < 8; ++i) {
    const auto byte = guid_detail::Hex(text, kByteOffsets[i], 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(*byte);
  }
  return guid;
}

// For constant GUIDs written in the source; a malformed literal fails to compile.
consteval GUID MakeGuid(std::string_view braced) {
  const auto guid = ParseGuid(braced);
  if (!guid) throw "GUID literal must have the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  return *guid;
}

// The braced registry form with upper-case hex digits.
std::string ToString(const GUID& guid);

}  // namespace qorv::com
