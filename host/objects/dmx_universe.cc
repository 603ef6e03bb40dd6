#include "host/objects/dmx_universe.h"

#include <algorithm>
#include <string>

#include "platform/error.h"

namespace qorv::host {

void DmxUniverse::set_universes(int universes) {
  const int kept = std::clamp(universes, 1, kMostUniverses);
  values_.resize(static_cast<size_t>(kept) * kChannels);
}

size_t DmxUniverse::IndexOf(int32_t channel) const {
  if (channel < 1 || channel > channels()) {
    throw platform::Error(platform::kInvalidArgument, "no DMX channel " + std::to_string(channel));
  }
  return static_cast<size_t>(channel - 1);
}

int32_t DmxUniverse::Value(int32_t channel) const { return values_[IndexOf(channel)]; }

void DmxUniverse::Set(int32_t channel, int32_t value) {
  if (value < 0 || value > 255) {
    throw platform::Error(platform::kInvalidArgument,
                          "DMX value out of range: " + std::to_string(value));
  }
  values_[IndexOf(channel)] = static_cast<uint8_t>(value);
}

}  // namespace qorv::host
