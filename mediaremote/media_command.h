#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts of the media server's commands: ASCII, each ending in "|", one byte a
// character on the wire.
namespace qorv::vidmoor {

// A blank and the digits for n >= 0 (0 gives " 0"), the minus sign and the digits below.
std::string FormatNumber(int32_t n);

// A keyword that carries a number ("load ", with its own blank), the number as
// FormatNumber writes it, and "|": "load  7|".
std::string CommandWithNumber(std::string_view keyword, int32_t n);

}  // namespace qorv::vidmoor
