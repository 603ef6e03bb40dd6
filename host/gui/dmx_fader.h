#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Slider.H>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qorv::host::gui {

// One DMX fader as a lighting person sets it: a value box on top that takes a typed value
// 0 to 255 (Enter, or leaving the box; anything else is refused and the value stays), and
// a vertical track below that the pointer drags and the keyboard moves, the arrow keys by
// 1 and Page Up/Down by 10. Every change the user makes is reported with the new value;
// set_value shows a value without reporting it. The fader's label sits below the track.
class DmxFader : public Fl_Group {
 public:
  static constexpr int32_t kHighest = 255;

  DmxFader(int x, int y, int width, int height, std::function<void(int32_t value)> on_change);

  int32_t value() const;
  void set_value(int32_t value);
  Fl_Input& value_box() const { return *box_; }
  Fl_Slider& track() const { return *track_; }

  // The value a typed text names: a whole decimal number 0 to 255, blanks around it
  // allowed; nullopt for anything else.
  static std::optional<int32_t> TypedValue(std::string_view text);

 private:
  void ChangeTo(int32_t value);
  void TakeTyped();
  void ShowInBox();

  std::function<void(int32_t)> on_change_;
  Fl_Input* box_ = nullptr;
  Fl_Slider* track_ = nullptr;
};

}  // namespace qorv::host::gui
