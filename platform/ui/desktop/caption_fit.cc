#include "platform/ui/desktop/caption_fit.h"

#include <FL/Fl.H>
#include <FL/Fl_Light_Button.H>
#include <FL/fl_draw.H>

#include "platform/ui/desktop/frame_box.h"
#include "platform/ui/desktop/label_box.h"

namespace qorv::platform::ui::desktop {
namespace {

// A centred caption keeps this much clear of each edge of its box, so it never touches it.
constexpr int kCentredClearance = 2;
// A label's caption keeps this much clear of its box's right edge.
constexpr int kLabelClearance = 1;
// A caption aligned to a side is drawn this far inside its box (FLTK's inner margin).
constexpr int kSideMargin = 3;
// A check box or option button draws its mark this far from its frame and its caption
// this far from its mark.
constexpr int kMarkGap = 2;

int CaptionRoom(const Fl_Widget& widget) {
  const int frame = Fl::box_dw(widget.box());
  if (dynamic_cast<const FrameBox*>(&widget)) return widget.w() - 2 * FrameBox::kCaptionIndent;
  if (dynamic_cast<const LabelBox*>(&widget)) return widget.w() - frame - kLabelClearance;
  if (dynamic_cast<const Fl_Light_Button*>(&widget)) {
    const int caption_left = Fl::box_dx(widget.box()) + kMarkGap + widget.labelsize() + kMarkGap;
    return widget.w() - caption_left - Fl::box_dx(widget.box());
  }
  if (widget.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) {
    return widget.w() - frame - 2 * kSideMargin;
  }
  return widget.w() - frame - 2 * kCentredClearance;
}

bool Fits(const Fl_Widget& widget) {
  int width = 0;
  int height = 0;
  fl_font(widget.labelfont(), widget.labelsize());
  fl_measure(widget.label(), width, height, 0);
  return width <= CaptionRoom(widget) && height <= widget.h() - Fl::box_dh(widget.box());
}

}  // namespace

void FitCaption(Fl_Widget& widget) {
  widget.labelsize(kDialogFontSize);
  if (widget.label() == nullptr || *widget.label() == '\0') return;
  while (widget.labelsize() > kSmallestFontSize && !Fits(widget)) {
    widget.labelsize(widget.labelsize() - 1);
  }
}

}  // namespace qorv::platform::ui::desktop
