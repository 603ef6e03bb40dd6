#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/desktop/frame_box.h"
#include "platform/ui/desktop/label_box.h"

namespace qorv::platform::ui::desktop {

// Where a caption is drawn and where it may be, in window coordinates.
struct CaptionPlace {
  Fl_Widget* widget;
  int left, top, right, bottom;  // the text as the toolkit measures it
  int room_left, room_top, room_right, room_bottom;
  bool outside;  // drawn beside its widget, not in it
};

// Captions beside their widgets keep this much apart, and away from their group's frame.
inline constexpr int kCaptionGap = 2;

inline bool Overlap(int left, int top, int right, int bottom, const Fl_Widget& other) {
  return left < other.x() + other.w() && other.x() < right && top < other.y() + other.h() &&
         other.y() < bottom;
}

// The caption's text box and its room: inside the widget, less the frame the box draws, the
// mark of a check box or option button and the inner margin FLTK keeps at a side-aligned
// caption (a form's label keeps none), with a pixel clear of each edge but a label's left
// one; outside, the widget's group less its frame and a gap.
inline CaptionPlace PlaceOf(Fl_Widget& widget) {
  fl_font(widget.labelfont(), widget.labelsize());
  int text_width = 0;
  int text_height = 0;
  fl_measure(widget.label(), text_width, text_height, 0);
  const Fl_Align align = widget.align();
  const bool inside = (align & FL_ALIGN_INSIDE) || (align & 15) == 0;
  const int frame_x = Fl::box_dx(widget.box());
  const int frame_y = Fl::box_dy(widget.box());
  CaptionPlace place{&widget, 0, 0, 0, 0, 0, 0, 0, 0, !inside};
  if (inside) {
    place.room_left = widget.x() + frame_x + 1;
    place.room_right = widget.x() + widget.w() - frame_x - 1;
    place.room_top = widget.y() + frame_y;
    place.room_bottom = widget.y() + widget.h() - frame_y;
    if (dynamic_cast<FrameBox*>(&widget)) {
      place.left = widget.x() + FrameBox::kCaptionIndent;
      place.room_right = widget.x() + widget.w() - FrameBox::kCaptionIndent;
    } else if (dynamic_cast<Fl_Light_Button*>(&widget)) {
      place.left = widget.x() + frame_x + 2 + widget.labelsize() + 2;
    } else if (dynamic_cast<LabelBox*>(&widget)) {
      place.left = widget.x() + frame_x;
      place.room_left = place.left;
    } else if (align & FL_ALIGN_LEFT) {
      place.left = widget.x() + frame_x + 3;
      place.room_right -= 2;
    } else {
      place.left = widget.x() + (widget.w() - text_width) / 2;
    }
    place.top = (align & FL_ALIGN_TOP) || dynamic_cast<FrameBox*>(&widget)
                    ? widget.y() + frame_y
                    : widget.y() + (widget.h() - text_height) / 2;
  } else {
    Fl_Group* group = widget.parent();
    const bool is_window = group->as_window() != nullptr;
    const int frame_left = is_window ? 0 : group->x() + Fl::box_dx(group->box());
    const int frame_top = is_window ? 0 : group->y() + Fl::box_dy(group->box());
    place.room_left = frame_left + kCaptionGap;
    place.room_top = frame_top + kCaptionGap;
    place.room_right =
        frame_left + group->w() - (is_window ? 0 : Fl::box_dw(group->box())) - kCaptionGap;
    place.room_bottom =
        frame_top + group->h() - (is_window ? 0 : Fl::box_dh(group->box())) - kCaptionGap;
    if (align & FL_ALIGN_BOTTOM) {
      place.left = widget.x() + (widget.w() - text_width) / 2;
      place.top = widget.y() + widget.h();
    } else if (align & FL_ALIGN_TOP) {
      place.left = widget.x();
      place.top = widget.y() - text_height;
    } else {  // left of the widget
      place.left = widget.x() - text_width;
      place.top = widget.y() + (widget.h() - text_height) / 2;
    }
  }
  place.right = place.left + text_width;
  place.bottom = place.top + text_height;
  return place;
}

template <typename Visit>
void EachVisible(Fl_Group& group, const Visit& visit) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget& child = *group.child(i);
    if (!child.visible()) continue;
    visit(child);
    if (Fl_Group* inner = child.as_group()) EachVisible(*inner, visit);
  }
}

template <typename Visit>
void EachLabelled(Fl_Group& group, const Visit& visit) {
  EachVisible(group, [&](Fl_Widget& widget) {
    // A caption that may be cut (a status line) is meant to; a symbol ("@...") is no text.
    const char* label = widget.label();
    if (label && *label && *label != '@' && !(widget.align() & FL_ALIGN_CLIP)) visit(widget);
  });
}

// Every caption of the window fits its room, and a caption drawn beside its widget covers
// no other widget and no other such caption.
inline void ExpectCaptionsFit(Fl_Window& window) {
  window.make_current();
  std::vector<CaptionPlace> outside;
  std::vector<Fl_Widget*> widgets;
  EachLabelled(window, [&](Fl_Widget& widget) {
    const CaptionPlace place = PlaceOf(widget);
    SCOPED_TRACE(std::string(widget.label()) + " at size " + std::to_string(widget.labelsize()));
    EXPECT_GE(place.left, place.room_left);
    EXPECT_LE(place.right, place.room_right);
    EXPECT_GE(place.top, place.room_top);
    EXPECT_LE(place.bottom, place.room_bottom);
    if (place.outside) outside.push_back(place);
  });
  for (const CaptionPlace& place : outside) {
    SCOPED_TRACE(place.widget->label());
    EachVisible(window, [&](Fl_Widget& other) {
      if (&other == place.widget || other.as_group() != nullptr) return;
      EXPECT_FALSE(Overlap(place.left, place.top, place.right, place.bottom, other))
          << "covers a widget at " << other.x() << "," << other.y();
    });
    for (const CaptionPlace& other : outside) {
      if (&other == &place) continue;
      EXPECT_TRUE(
          place.right + kCaptionGap <= other.left || other.right + kCaptionGap <= place.left ||
          place.bottom + kCaptionGap <= other.top || other.bottom + kCaptionGap <= place.top)
          << "touches " << other.widget->label();
    }
  }
}

}  // namespace qorv::platform::ui::desktop
