/*
 * Draws a form frame: an engraved border that starts half a text line down. The caption is drawn
 * over a strip of the parent's colour, so it cuts through the top edge.
 */
#include "platform/ui/desktop/frame_box.h"

#include <FL/fl_draw.H>

namespace qorv::platform::ui::desktop {
namespace {

constexpr int kCaptionPadding = 2;

}  // namespace

FrameBox::FrameBox(int x, int y, int width, int height) : Fl_Box(x, y, width, height) {
  box(FL_NO_BOX);
}

void FrameBox::draw() {
  fl_font(labelfont(), labelsize());
  // edge is the caption's vertical middle. The frame's height shrinks by the same amount, so its
  // bottom stays at y() + h().
  const int edge = y() + fl_height() / 2;
  draw_box(FL_ENGRAVED_FRAME, x(), edge, w(), h() - (edge - y()), color());
  if (label() == nullptr || *label() == '\0') return;
  const int caption_width = static_cast<int>(fl_width(label()));
  fl_color(parent() ? parent()->color() : color());
  // The padding on each side makes the erased strip a little wider than the caption text.
  fl_rectf(x() + kCaptionIndent - kCaptionPadding, y(), caption_width + 2 * kCaptionPadding,
           fl_height());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  fl_draw(label(), x() + kCaptionIndent, y() + fl_height() - fl_descent());
}

}  // namespace qorv::platform::ui::desktop
