#include "mediaremote/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/error.h"

namespace qorv::vidmoor {
namespace {

using platform::Error;
using platform::kOverflow;

bool IsIgnoredBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutBlanks(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (!IsIgnoredBlank(c)) compact += c;
  }
  return compact;
}

int DigitValue(char c, int radix) {
  int value = radix;
  if (IsDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// The digits after "&H" or "&O".
double RadixNumber(std::string_view digits, int radix) {
  double number = 0;
  for (char c : digits) {
    const int digit = DigitValue(c, radix);
    if (digit < 0) break;
    number = number * radix + digit;
  }
  return number;
}

// The longest prefix that forms a decimal number, in the form from_chars reads: no "+",
// exponent letter "e". Empty when the text does not begin with a digit or point.
std::string DecimalPrefix(std::string_view text) {
  std::string number;
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    if (text[at] == '-') number += '-';
    ++at;
  }
  bool has_digits = false;
  for (; at < text.size() && IsDigit(text[at]); ++at, has_digits = true) number += text[at];
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    for (; at < text.size() && IsDigit(text[at]); ++at, has_digits = true) number += text[at];
  }
  if (!has_digits) return {};
  if (at < text.size() && std::string_view("eEdD").find(text[at]) != std::string_view::npos) {
    std::string exponent = "e";
    size_t next = at + 1;
    if (next < text.size() && (text[next] == '+' || text[next] == '-')) exponent += text[next++];
    const size_t digits_start = next;
    for (; next < text.size() && IsDigit(text[next]); ++next) exponent += text[next];
    if (next > digits_start) number += exponent;
  }
  return number;
}

double DecimalNumber(std::string_view text) {
  const std::string number = DecimalPrefix(text);
  if (number.empty()) return 0;
  // A whole number, the usual start address, is read without the floating-point parser;
  // converting it is as exact as parsing it as a double.
  int64_t whole = 0;
  const char* const last = number.data() + number.size();
  if (const auto [end, error] = std::from_chars(number.data(), last, whole);
      error == std::errc() && end == last) {
    return static_cast<double>(whole);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too small to tell from zero is zero; too large is an overflow.
    if (number.find("e-") != std::string::npos) return 0;
    throw Error(kOverflow, "number too large: " + number);
  }
  return value;
}

double ReadNumber(std::string_view number) {
  if (number.size() >= 2 && number[0] == '&') {
    const char kind = number[1];
    if (kind == 'H' || kind == 'h') return RadixNumber(number.substr(2), 16);
    if (kind == 'O' || kind == 'o') return RadixNumber(number.substr(2), 8);
  }
  return DecimalNumber(number);
}

}  // namespace

double LeadingNumber(std::string_view text) {
  const std::string compact = WithoutBlanks(text);
  const double value = ReadNumber(compact);
  if (!std::isfinite(value)) throw Error(kOverflow, "number too large: " + compact);
  return value;
}

int32_t RoundToInt32(double number) {
  // nearbyint rounds in the default mode, to nearest with halves to even.
  const double rounded = std::nearbyint(number);
  if (!(rounded >= std::numeric_limits<int32_t>::min() &&
        rounded <= std::numeric_limits<int32_t>::max())) {
    throw Error(kOverflow, "number outside the 32-bit range");
  }
  return static_cast<int32_t>(rounded);
}

}  // namespace qorv::vidmoor
