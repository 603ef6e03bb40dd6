/*
 * Puts a text box and a KeyedTrack in one group and sends every change the user makes to
 * on_change_. Drags reach the track's callback, which refreshes the box and reports. Keys go
 * through move_by_ to ChangeTo, which clamps, skips an unchanged value and reports. Typed text
 * goes through TakeTyped and TypedValue to ChangeTo. set_value and ShowInBox only change what is
 * shown, so values set by code are not reported.
 */
#include "host/gui/dmx_fader.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <charconv>
#include <string>

namespace qorv::host::gui {
namespace {

constexpr int kBoxHeight = 24;
constexpr int kBoxGap = 4;
constexpr int32_t kPage = 10;

// The track the keyboard moves too: the arrow keys by one step, Page Up and Down by a page.
class KeyedTrack : public Fl_Slider {
 public:
  KeyedTrack(int x, int y, int width, int height, std::function<void(int32_t)> move_by)
      : Fl_Slider(x, y, width, height), move_by_(std::move(move_by)) {}

  // Returns 1 for a mapped key so Fl_Slider's own key handling doesn't move the track a second
  // time; unmapped keys and all other events go to the slider.
  int handle(int event) override {
    if (event == FL_KEYBOARD) {
      if (const std::optional<int32_t> step = StepOf(Fl::event_key())) {
        move_by_(*step);
        return 1;
      }
    }
    return Fl_Slider::handle(event);
  }

 private:
  // Up means more because the track's range runs from kHighest at the top down to 0.
  static std::optional<int32_t> StepOf(int key) {
    switch (key) {
      case FL_Up:
      case FL_Right:
        return 1;
      case FL_Down:
      case FL_Left:
        return -1;
      case FL_Page_Up:
        return kPage;
      case FL_Page_Down:
        return -kPage;
      default:
        return std::nullopt;
    }
  }

  std::function<void(int32_t)> move_by_;
};

}  // namespace

DmxFader::DmxFader(int x, int y, int width, int height, std::function<void(int32_t)> on_change)
    : Fl_Group(x, y, width, height), on_change_(std::move(on_change)) {
  box_ = new Fl_Input(x, y, width, kBoxHeight);
  // The ALWAYS flags fire the callback even when the text is unchanged, so a refused entry is
  // still put back on Enter or on leaving the box.
  box_->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE_ALWAYS);
  // parent() is this fader because the box is created between the Fl_Group constructor and end().
  box_->callback([](Fl_Widget* box, void*) { static_cast<DmxFader*>(box->parent())->TakeTyped(); });
  const int track_top = y + kBoxHeight + kBoxGap;
  // The track takes the height left under the box and gap: a 200-high fader gets a 172-high track.
  track_ = new KeyedTrack(x, track_top, width, height - (track_top - y),
                          [this](int32_t step) { ChangeTo(value() + step); });
  track_->type(FL_VERT_NICE_SLIDER);
  track_->range(kHighest, 0);  // full at the top
  track_->step(1);
  track_->callback([](Fl_Widget* track, void*) {
    auto* self = static_cast<DmxFader*>(track->parent());
    self->ShowInBox();
    self->on_change_(self->value());
  });
  end();
  resizable(track_);
  align(FL_ALIGN_BOTTOM);
  ShowInBox();
}

int32_t DmxFader::value() const { return static_cast<int32_t>(track_->value()); }

void DmxFader::set_value(int32_t value) {
  track_->value(std::clamp(value, 0, kHighest));
  ShowInBox();
}

std::optional<int32_t> DmxFader::TypedValue(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Only spaces are trimmed: " 42 " gives first 1 and last 2, so the length is 2 + 1 - 1 = 2 and
  // the text becomes "42".
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  int32_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12a" fails because from_chars stops before the end; "-5" parses but is below 0; "300" is
  // above kHighest; "+7" is refused by from_chars.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kHighest) {
    return std::nullopt;
  }
  return value;
}

void DmxFader::ChangeTo(int32_t value) {
  const int32_t clamped = std::clamp(value, 0, kHighest);
  if (clamped == this->value()) return;
  set_value(clamped);
  on_change_(clamped);
}

// A text that is no value shows the value that stays.
void DmxFader::TakeTyped() {
  const std::optional<int32_t> typed = TypedValue(box_->value());
  if (typed) {
    ChangeTo(*typed);
  } else {
    fl_beep();
  }
  // Rewrites the box in plain form ("042" shows as "42") and brings back the current value after a
  // refusal.
  ShowInBox();
}

void DmxFader::ShowInBox() { box_->value(std::to_string(value()).c_str()); }

}  // namespace qorv::host::gui
