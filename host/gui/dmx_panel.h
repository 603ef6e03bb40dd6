#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Value_Slider.H>

#include <array>
#include <cstdint>
#include <functional>

namespace qorv::host::gui {

// Four faders on consecutive DMX channels from a start address the user can move, so a
// plug-in that watches four channels (the media remote) can be played by hand. Each
// move of a fader reports its channel and new value; `value_of` tells a channel's current
// value, which a fader shows when it moves to that channel.
class DmxPanel : public Fl_Group {
 public:
  static constexpr int kFaders = 4;
  static constexpr int32_t kHighestStart = 512 - kFaders + 1;

  DmxPanel(int x, int y, int width, int height,
           std::function<void(int32_t channel, int32_t value)> on_change,
           std::function<int32_t(int32_t channel)> value_of);

  int32_t start_address() const;
  // Moves the faders to the channels from `address` (kept within 1 to kHighestStart),
  // without reporting anything.
  void set_start_address(int32_t address);
  Fl_Value_Slider& fader(int index) const { return *faders_[index]; }

 private:
  void ShowChannels();

  std::function<void(int32_t, int32_t)> on_change_;
  std::function<int32_t(int32_t)> value_of_;
  Fl_Spinner* start_ = nullptr;
  std::array<Fl_Value_Slider*, kFaders> faders_{};
  std::array<char[16], kFaders> labels_{};
};

}  // namespace qorv::host::gui
