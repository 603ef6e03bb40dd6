#pragma once

#include <FL/Fl_Box.H>

namespace qorv::platform::ui::desktop {

// A frame as forms draw it: an engraved rectangle whose caption interrupts its top edge.
// It fills nothing, so the controls inside it stay visible whatever the drawing order.
class FrameBox : public Fl_Box {
 public:
  // Where the caption starts, from the frame's left edge.
  static constexpr int kCaptionIndent = 8;

  FrameBox(int x, int y, int width, int height);

 protected:
  void draw() override;
};

}  // namespace qorv::platform::ui::desktop
