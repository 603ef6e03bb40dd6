/*
 * Draws a form label flush with its box's top-left corner.
 */
#include "platform/ui/desktop/label_box.h"

#include <FL/Fl.H>

namespace qorv::platform::ui::desktop {

LabelBox::LabelBox(int x, int y, int width, int height) : Fl_Box(x, y, width, height) {
  box(FL_FLAT_BOX);
  align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
}

void LabelBox::draw() {
  draw_box();
  // Passing the box's inner rectangle to draw_label places the caption there, without the
  // toolkit's usual side margin.
  draw_label(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
             h() - Fl::box_dh(box()));
}

}  // namespace qorv::platform::ui::desktop
