#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::host {

// Where one universe of DMX input comes from: a universe of the OLA daemon listening on
// the loopback interface at `port`.
struct DmxSource {
  static constexpr uint16_t kOlaPort = 9010;

  uint32_t universe = 0;
  uint16_t port = kOlaPort;

  bool operator==(const DmxSource&) const = default;
};

// Reads the command line's "ola:UNIVERSE" or "ola:UNIVERSE@PORT" (decimal numbers, universe
// 0 to 4294967295, port 1 to 65535). Throws std::invalid_argument, saying what is wrong, for
// anything else.
DmxSource ParseDmxSource(std::string_view text);

// "127.0.0.1:9010", the daemon's address as messages name it.
std::string OlaAddress(uint16_t port);

}  // namespace qorv::host
