/*
 * Holds the out-of-line parts of DmxUniverse: resizing the channel table and the errors its inline
 * accessors raise.
 */
#include "host/objects/dmx_universe.h"

#include <algorithm>
#include <string>

#include "platform/error.h"

namespace qorv::host {

void DmxUniverse::set_universes(int universes) {
  // Counts outside 1 to kMostUniverses are pulled in, so 0 keeps 512 channels and 9 gives 2048; a
  // smaller count than before drops the upper channels.
  const int kept = std::clamp(universes, 1, kMostUniverses);
  values_.resize(static_cast<size_t>(kept) * kChannels);
}

void DmxUniverse::ThrowNoChannel(int32_t channel) {
  throw platform::Error(platform::kInvalidArgument, "no DMX channel " + std::to_string(channel));
}

void DmxUniverse::ThrowValueOutOfRange(int32_t value) {
  throw platform::Error(platform::kInvalidArgument,
                        "DMX value out of range: " + std::to_string(value));
}

}  // namespace qorv::host
