// Geometry and hit testing of the controls that have parts: scroll bars,
// sliders, little arrows, tabs and segmented views. Plain functions of
// rectangles and values, with no state; the manager and its tests use them.
#pragma once

#include "platform/controls.h"

#include <span>
#include <vector>

namespace velcontrols {

// A scroll bar: arrows are squares of the bar's width at its ends; the thumb
// lies along the track between them, proportional to the view size when one
// is given (never shorter than the bar's width), else a square. A bar too
// short for its arrows and a thumb has no thumb.
struct ScrollBarGeometry {
    bool vertical = false;
    Rect up{}, down{}, track{}, thumb{};
    bool hasthumb = false;
};
ScrollBarGeometry scrollbargeometry(const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                    SInt32 viewsize, bool proportional);
// The part under a point: 20, 21 arrows, 22, 23 pages, 129 thumb; 0 outside or when the range is empty.
ControlPartCode scrollbarpart(const ScrollBarGeometry& g, const Rect& bounds, SInt32 minimum, SInt32 maximum,
                              Point p);
// The value when the thumb has been moved by a distance along the track from a starting value.
SInt32 scrollbarthumbvalue(const ScrollBarGeometry& g, SInt32 start, SInt32 minimum, SInt32 maximum, int moved);

// A slider: a track along the longer side and a thumb 11 wide (and as high as the track's side),
// placed by the value; with tick marks the track moves away from them.
struct SliderGeometry {
    bool vertical = false;
    Rect track{}, thumb{};
    int travel = 0;  // how far the thumb moves from minimum to maximum
};
SliderGeometry slidergeometry(const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                              UInt16 orientation, UInt16 ticks);
// 129 on the thumb, 22 before it and 23 after it on the slider; 0 outside.
ControlPartCode sliderpart(const SliderGeometry& g, const Rect& bounds, Point p);
SInt32 sliderthumbvalue(const SliderGeometry& g, SInt32 start, SInt32 minimum, SInt32 maximum, int moved);

// Little arrows: the upper half 20, the lower half 21.
ControlPartCode littlearrowspart(const Rect& bounds, Point p);

// Tabs along the top (direction 0), bottom (1), right (2) or left (3) of the
// bounds: each tab as wide as its title's width plus 2 × caps (at least
// 3 × caps), the row centred; the pane is what the row leaves.
struct TabsGeometry {
    std::vector<Rect> tabs;
    Rect pane{};
};
TabsGeometry tabsgeometry(const Rect& bounds, std::span<const int> titlewidths, UInt16 direction, bool small);
// The tab (1 ...) under the point, or 0.
ControlPartCode tabspart(const TabsGeometry& g, Point p);

// Segments side by side over the bounds: fixed widths where given (> 0), the
// rest shared equally among the automatic ones.
std::vector<Rect> segmentrects(const Rect& bounds, std::span<const int> fixedwidths);
ControlPartCode segmentpart(std::span<const Rect> segments, Point p);

} // namespace velcontrols
