/*
 * Parses the --dmx-in option text into a DmxSource. After the ola: scheme, the part before the
 * first @ is the universe and the rest is the port. Each part is checked to be digits only and
 * then range-checked, and every failure throws invalid_argument naming the option text.
 */
#include "host/dmx_in/dmx_source.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace qorv::host {
namespace {

constexpr std::string_view kScheme = "ola:";

// A decimal number in 0 to `highest`, all of `text`.
template <typename Number>
bool ReadNumber(std::string_view text, Number highest, Number& number) {
  // from_chars takes no sign, space or prefix for an unsigned number, and fails on nothing.
  uint64_t read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  // Reading into uint64_t makes an overflow fail with result_out_of_range; a value that fits but
  // exceeds highest, such as 70000 against 65535 for a port, fails the range test.
  if (error != std::errc() || end != text.data() + text.size() || read > highest) return false;
  number = static_cast<Number>(read);
  return true;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DmxSource ParseDmxSource(std::string_view text) {
  const auto wrong = [&](std::string_view what) {
    return std::invalid_argument("--dmx-in " + std::string(text) + ": " + std::string(what));
  };
  if (!text.starts_with(kScheme)) throw wrong("expected ola:UNIVERSE or ola:UNIVERSE@PORT");
  const std::string_view rest = text.substr(kScheme.size());
  const size_t at = rest.find('@');
  const std::string_view universe = rest.substr(0, at);
  const std::string_view port = at == std::string_view::npos ? "" : rest.substr(at + 1);
  // An @ with an empty port, as in ola:1@, fails here instead of keeping the default port 9010,
  // since AllDigits refuses empty text.
  if (!AllDigits(universe) || (at != std::string_view::npos && !AllDigits(port))) {
    throw wrong("expected ola:UNIVERSE or ola:UNIVERSE@PORT");
  }
  DmxSource source;
  if (!ReadNumber(universe, std::numeric_limits<uint32_t>::max(), source.universe)) {
    throw wrong("universe must be 0 to 4294967295");
  }
  if (at != std::string_view::npos &&
      (!ReadNumber(port, std::numeric_limits<uint16_t>::max(), source.port) || source.port == 0)) {
    throw wrong("port must be 1 to 65535");
  }
  return source;
}

std::string OlaAddress(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace qorv::host
