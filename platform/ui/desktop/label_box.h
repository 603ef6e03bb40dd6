#pragma once

#include <FL/Fl_Box.H>

namespace qorv::platform::ui::desktop {

// A label as forms draw it: the caption starts at the box's left edge and top, with none of
// the inner margin the toolkit keeps at a side-aligned caption, so a short label's caption
// fits the narrow box the layout gives it.
class LabelBox : public Fl_Box {
 public:
  LabelBox(int x, int y, int width, int height);

 protected:
  void draw() override;
};

}  // namespace qorv::platform::ui::desktop
