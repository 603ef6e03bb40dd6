/*
 * Turns the value of the DMX command channel into a media-server command text. Values 1 to 255
 * fall into fifteen bands of 17, and each band names one command and which number, if any, it
 * carries. CommandText picks the band and appends that number. IsSeekValue tells whether a value
 * selects the seek command, and SeekPosition scales the two seek bytes to 0 to 10000.
 */
#include "mediaremote/command_bands.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "mediaremote/media_command.h"
#include "mediaremote/number_text.h"
#include "platform/error.h"

namespace qorv::vidmoor {
namespace {

enum class Carries { kNothing, kParameter, kParameterModulo2, kSeekPosition };

struct CommandBand {
  int32_t first;
  int32_t last;
  std::string_view command;  // a fixed command, or the keyword of one that carries a number
  Carries carries;
};

// The bands follow on without gaps from 1 to 255 (15 times 17), so 0 and values above 255 find
// none. Texts ending in "|" are complete commands, while texts ending in a blank get a number
// appended.
constexpr std::array<CommandBand, 15> kCommandBands{{
    {1, 17, "svsel ", Carries::kParameter},
    {18, 34, "svselm ", Carries::kParameter},
    {35, 51, "load ", Carries::kParameter},
    {52, 68, "play|", Carries::kNothing},
    {69, 85, "stop|", Carries::kNothing},
    {86, 102, "show|", Carries::kNothing},
    {103, 119, "hide|", Carries::kNothing},
    {120, 136, "seek ", Carries::kSeekPosition},
    {137, 153, "vol ", Carries::kParameter},
    {154, 170, "fade ", Carries::kParameterModulo2},
    {171, 187, "fadeval ", Carries::kParameter},
    {188, 204, "autosh ", Carries::kParameterModulo2},
    {205, 221, "next|", Carries::kNothing},
    {222, 238, "prev|", Carries::kNothing},
    {239, 255, "clr|", Carries::kNothing},
}};

const CommandBand* BandOf(int32_t value) {
  const auto found = std::ranges::find_if(kCommandBands, [value](const CommandBand& band) {
    return band.first <= value && value <= band.last;
  });
  return found == kCommandBands.end() ? nullptr : &*found;
}

}  // namespace

std::string CommandText(int32_t value, int32_t parameter, int32_t seek_position) {
  const CommandBand* band = BandOf(value);
  if (!band) return {};
  switch (band->carries) {
    case Carries::kNothing:
      return std::string(band->command);
    case Carries::kParameter:
      return CommandWithNumber(band->command, parameter);
    case Carries::kParameterModulo2:
      // The remainder keeps the sign of the parameter: 3 gives 1, -3 gives -1.
      return CommandWithNumber(band->command, parameter % 2);
    case Carries::kSeekPosition:
      return CommandWithNumber(band->command, seek_position);
  }
  return {};
}

bool IsSeekValue(int32_t value) {
  const CommandBand* band = BandOf(value);
  return band && band->carries == Carries::kSeekPosition;
}

int32_t SeekPosition(int32_t high, int32_t low) {
  int32_t position = 0;
  int32_t scaled = 0;
  if (__builtin_mul_overflow(high, 256, &position) ||
      __builtin_add_overflow(position, low, &position) ||
      __builtin_mul_overflow(position, 10000, &scaled)) {
    throw platform::Error(platform::kOverflow, "seek position outside the 32-bit range");
  }
  // The division is done in double before rounding: high 128 and low 0 give 32768 * 10000 / 65535
  // = 5000.08, rounded to 5000. High 255 and low 255 give 10000.
  return RoundToInt32(scaled / 65535.0);
}

}  // namespace qorv::vidmoor
