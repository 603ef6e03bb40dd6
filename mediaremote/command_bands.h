#pragma once

#include <cstdint>
#include <string>

// How the values of the four DMX channels become commands.
namespace qorv::vidmoor {

// The command that a command-channel value selects by its band of 17 values, carrying
// `parameter` (or its remainder modulo 2, with the sign of the parameter) or
// `seek_position` as the band says; "" for 0 and for values outside 1 to 255.
std::string CommandText(int32_t value, int32_t parameter, int32_t seek_position);

// Whether a command-channel value lies in the band of the seek command.
bool IsSeekValue(int32_t value);

// The seek position, 0 to 10000, that the high and low byte of the two seek channels
// give: (high * 256 + low) * 10000 / 65535, rounded. Throws Error(kOverflow) when the
// whole-number steps leave the 32-bit range (only for values far outside 0 to 255).
int32_t SeekPosition(int32_t high, int32_t low);

}  // namespace qorv::vidmoor
