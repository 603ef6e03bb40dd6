/*
 * Decodes and encodes UTF-8 by hand, rejecting overlong forms, surrogates and values above
 * 0x10FFFF. It also measures text in characters, where a byte that cannot be decoded counts as
 * one. Decode is the core on which IsValid and Head build.
 */
#include "platform/text/utf8.h"

namespace qorv::platform::utf8 {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

struct Lead {
  std::size_t length;
  char32_t bits;
  // For example, C0 80 decodes to 0, which is below 0x80, so it is rejected as overlong.
  char32_t minimum;  // smaller values are overlong forms
};

bool ReadLead(unsigned char byte, Lead& lead) {
  // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up fail as leads.
  if (byte < 0x80)
    lead = {1, byte, 0};
  else if ((byte & 0xE0) == 0xC0)
    lead = {2, byte & 0x1Fu, 0x80};
  else if ((byte & 0xF0) == 0xE0)
    lead = {3, byte & 0x0Fu, 0x800};
  else if ((byte & 0xF8) == 0xF0)
    lead = {4, byte & 0x07u, 0x10000};
  else
    return false;
  return true;
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool IsValid(std::string_view text) {
  while (!text.empty()) {
    char32_t ignored = 0;
    const std::size_t length = Decode(text, ignored);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::size_t Decode(std::string_view text, char32_t& code_point) {
  Lead lead{};
  if (text.empty() || !ReadLead(static_cast<unsigned char>(text[0]), lead)) return 0;
  // A sequence cut off by the end of the text returns 0.
  if (text.size() < lead.length) return 0;
  char32_t value = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return 0;
    // E2 82 AC: bits 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (byte & 0x3Fu);
  }
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < lead.minimum || value > 0x10FFFF || surrogate) return 0;
  code_point = value;
  return lead.length;
}

void Append(char32_t c, std::string& out) {
  // The length is chosen by the code point: below 0x80 one byte, below 0x800 two, below 0x10000
  // three, else four.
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

std::string_view Head(std::string_view text, std::size_t characters) {
  std::size_t bytes = 0;
  for (std::size_t count = 0; count < characters && bytes < text.size(); ++count) {
    char32_t ignored = 0;
    std::size_t length = Decode(text.substr(bytes), ignored);
    // A byte that cannot be decoded advances by one and counts as a character.
    bytes += length == 0 ? 1 : length;
  }
  return text.substr(0, bytes);
}

}  // namespace qorv::platform::utf8
