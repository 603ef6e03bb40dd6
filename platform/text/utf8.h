#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text counted and cut in characters. A byte that does not start a valid sequence
// counts as one character of its own.
namespace qorv::platform::utf8 {

bool IsAscii(std::string_view text);

// True when every byte belongs to a valid UTF-8 sequence.
bool IsValid(std::string_view text);

// The code point at the start of `text` and its length in bytes; 0 when the bytes there
// are not valid UTF-8 (or `text` is empty).
std::size_t Decode(std::string_view text, char32_t& code_point);

void Append(char32_t code_point, std::string& out);

// The first `characters` characters of `text`.
std::string_view Head(std::string_view text, std::size_t characters);

}  // namespace qorv::platform::utf8
