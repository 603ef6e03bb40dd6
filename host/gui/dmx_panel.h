#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Spinner.H>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/gui/dmx_fader.h"

namespace qorv::host::gui {

// Four faders on consecutive DMX channels from a start address the user can move, so a
// plug-in that watches four channels (the media remote) can be played by hand. Each
// move of a fader reports its channel and new value; `value_of` tells a channel's current
// value, which a fader shows when it moves to that channel. With DMX input, the faders of
// channels that come from OLA are marked and show the value the last frame brought.
class DmxPanel : public Fl_Group {
 public:
  static constexpr int kFaders = 4;

  // What the DMX input gives a channel.
  struct Input {
    bool from_ola = false;
    std::optional<int32_t> received;  // none before the first frame
  };

  DmxPanel(int x, int y, int width, int height,
           std::function<void(int32_t channel, int32_t value)> on_change,
           std::function<int32_t(int32_t channel)> value_of);

  int32_t start_address() const;
  // Moves the faders to the channels from `address` (kept within 1 to the highest start
  // that leaves room for every fader), without reporting anything.
  void set_start_address(int32_t address);
  DmxFader& fader(int index) const { return *faders_[index]; }

  // The host's channels count from 1 to `channels` (512 a universe).
  void set_channels(int32_t channels);
  // Shows, under each fader, what `input_of` tells for its channel.
  void set_input(std::function<Input(int32_t channel)> input_of);
  // Shows the channels' current values and input again (after frames came in).
  void ShowChannels();

 private:
  int32_t HighestStart() const;

  std::function<void(int32_t, int32_t)> on_change_;
  std::function<int32_t(int32_t)> value_of_;
  std::function<Input(int32_t)> input_of_;
  int32_t channels_ = 512;
  Fl_Spinner* start_ = nullptr;
  std::array<DmxFader*, kFaders> faders_{};
  std::array<char[32], kFaders> labels_{};
};

}  // namespace qorv::host::gui
