#include "host/dmx_in/dmx_source.h"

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
  if (error != std::errc() || end != text.data() + text.size() || read > highest) return false;
  number = static_cast<Number>(read);
  return true;
}

}  // namespace

DmxSource ParseDmxSource(std::string_view text) {
  const auto malformed = [&] {
    return std::invalid_argument("--dmx-in " + std::string(text) +
                                 ": expected ola:UNIVERSE or ola:UNIVERSE@PORT");
  };
  if (!text.starts_with(kScheme)) throw malformed();
  const std::string_view rest = text.substr(kScheme.size());
  const size_t at = rest.find('@');
  DmxSource source;
  if (!ReadNumber(rest.substr(0, at), std::numeric_limits<uint32_t>::max(), source.universe)) {
    throw malformed();
  }
  if (at != std::string_view::npos &&
      (!ReadNumber(rest.substr(at + 1), std::numeric_limits<uint16_t>::max(), source.port) ||
       source.port == 0)) {
    throw malformed();
  }
  return source;
}

std::string OlaAddress(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace qorv::host
