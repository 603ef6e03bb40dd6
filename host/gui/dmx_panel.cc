/*
 * Lays out a start-address spinner above kFaders DmxFaders set side by side, and keeps their
 * labels and values in step with the address. Every change of address, channel count or input
 * source ends in ShowChannels. It relabels each fader, colours it when its channel comes from OLA,
 * and pulls the channel's value through value_of_ with set_value, so nothing is reported back. A
 * fader's move is reported through on_change_ as start_address() plus its index, read when the
 * move happens.
 */
#include "host/gui/dmx_panel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qorv::host::gui {
namespace {

constexpr int kPadding = 10;
constexpr int kRowHeight = 24;
constexpr int kFaderWidth = 56;
constexpr int kLabelHeight = 20;
constexpr int kStartFieldWidth = 70;
constexpr int kStartLabelWidth = 90;
// The line under a fader's label that shows what OLA sent.
constexpr int kInputLineHeight = 16;

}  // namespace

DmxPanel::DmxPanel(int x, int y, int width, int height,
                   std::function<void(int32_t, int32_t)> on_change,
                   std::function<int32_t(int32_t)> value_of)
    : Fl_Group(x, y, width, height, "DMX"),
      on_change_(std::move(on_change)),
      value_of_(std::move(value_of)) {
  box(FL_ENGRAVED_BOX);
  align(FL_ALIGN_TOP_LEFT);
  start_ = new Fl_Spinner(x + kPadding + kStartLabelWidth, y + kPadding, kStartFieldWidth,
                          kRowHeight, "Startadresse");
  // With 512 channels the highest start is 509, so the last fader lands on channel 512.
  start_->range(1, HighestStart());
  start_->step(1);
  start_->value(1);
  // The panel comes through the callback's user data, since the spinner's parent is the panel too.
  start_->callback([](Fl_Widget*, void* panel) { static_cast<DmxPanel*>(panel)->ShowChannels(); },
                   this);
  const int fader_top = y + 2 * kPadding + kRowHeight;
  // The fader leaves kLabelHeight free under it for its label, which is aligned below the track.
  const int fader_height = height - (fader_top - y) - kPadding - kLabelHeight;
  // Spreads kFaders - 1 equal gaps over what the faders leave: a width of 260 gives (260 - 20 -
  // 224) / 3 = 5.
  const int gap = (width - 2 * kPadding - kFaders * kFaderWidth) / (kFaders - 1);
  for (int index = 0; index < kFaders; ++index) {
    faders_[index] = new DmxFader(
        x + kPadding + index * (kFaderWidth + gap), fader_top, kFaderWidth, fader_height,
        [this, index](int32_t value) { on_change_(start_address() + index, value); });
  }
  end();
  ShowChannels();
}

int32_t DmxPanel::start_address() const { return static_cast<int32_t>(start_->value()); }

void DmxPanel::set_start_address(int32_t address) {
  start_->value(std::clamp<int32_t>(address, 1, HighestStart()));
  ShowChannels();
}

int32_t DmxPanel::HighestStart() const { return channels_ - kFaders + 1; }

void DmxPanel::set_channels(int32_t channels) {
  channels_ = channels;
  start_->range(1, HighestStart());
  // Applies the new range to the current address: 1000 becomes 509 when the channels drop from
  // 1024 to 512.
  set_start_address(start_address());
}

void DmxPanel::set_input(std::function<Input(int32_t)> input_of) {
  // The faders shrink only when no input was set before, making room once for the second label
  // line.
  if (!input_of_) {
    for (DmxFader* fader : faders_) {
      fader->size(fader->w(), fader->h() - kInputLineHeight);
    }
  }
  input_of_ = std::move(input_of);
  ShowChannels();
}

// A channel from OLA has its label in blue and, on a second line, the value the last frame
// brought ("OLA -" before the first).
void DmxPanel::ShowChannels() {
  for (int index = 0; index < kFaders; ++index) {
    const int32_t channel = start_address() + index;
    const Input input = input_of_ ? input_of_(channel) : Input{};
    if (!input.from_ola) {
      std::snprintf(labels_[index], sizeof labels_[index], "Kanal %d", channel);
    } else if (input.received) {
      std::snprintf(labels_[index], sizeof labels_[index], "Kanal %d\nOLA %d", channel,
                    *input.received);
    } else {
      std::snprintf(labels_[index], sizeof labels_[index], "Kanal %d\nOLA -", channel);
    }
    // label() keeps a pointer, so the text lives in labels_, which lasts as long as the panel.
    faders_[index]->label(labels_[index]);
    faders_[index]->labelcolor(input.from_ola ? FL_DARK_BLUE : FL_FOREGROUND_COLOR);
    // set_value clamps the value and reports nothing, so showing a channel sends no DMX.
    faders_[index]->set_value(value_of_(channel));
  }
  redraw();
}

}  // namespace qorv::host::gui
