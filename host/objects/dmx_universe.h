#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv::host {

// The current values of the host's DMX channels, all 0 at start: one universe of 512
// channels, or several one after the other when DMX comes in on more than one (the second
// universe's first channel is 513).
class DmxUniverse {
 public:
  static constexpr int32_t kChannels = 512;
  static constexpr int kMostUniverses = 4;

  DmxUniverse() : values_(kChannels) {}

  // Extends the table to `universes` (1 to kMostUniverses) universes; new channels are 0.
  void set_universes(int universes);
  int32_t channels() const { return static_cast<int32_t>(values_.size()); }

  // Channels count from 1 to channels(); values are 0 to 255. Anything else raises
  // platform::Error(kInvalidArgument). Inline: a desk's frame reads and sets every channel.
  int32_t Value(int32_t channel) const { return values_[IndexOf(channel)]; }
  void Set(int32_t channel, int32_t value) {
    if (value < 0 || value > 255) ThrowValueOutOfRange(value);
    values_[IndexOf(channel)] = static_cast<uint8_t>(value);
  }

 private:
  size_t IndexOf(int32_t channel) const {
    if (channel < 1 || channel > channels()) ThrowNoChannel(channel);
    return static_cast<size_t>(channel - 1);
  }
  [[noreturn]] static void ThrowNoChannel(int32_t channel);
  [[noreturn]] static void ThrowValueOutOfRange(int32_t value);

  std::vector<uint8_t> values_;
};

}  // namespace qorv::host
