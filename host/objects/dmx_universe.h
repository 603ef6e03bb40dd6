#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qorv::host {

// The current values of the 512 channels of one DMX universe, all 0 at start.
class DmxUniverse {
 public:
  static constexpr int32_t kChannels = 512;

  // Channels count from 1; values are 0 to 255. Anything else raises
  // platform::Error(kInvalidArgument).
  int32_t Value(int32_t channel) const;
  void Set(int32_t channel, int32_t value);

 private:
  static size_t IndexOf(int32_t channel);

  std::array<uint8_t, kChannels> values_{};
};

}  // namespace qorv::host
