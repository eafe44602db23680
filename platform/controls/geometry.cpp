// Geometry and hit testing of scroll bars, sliders, little arrows, tabs and
// segmented views.
#include "platform/controls/geometry.h"

#include "platform/quickdraw.h"

#include <algorithm>
#include <cstdint>

namespace velcontrols {

namespace {

// Arithmetic on SInt16 coordinates yields int, and brace initialisation refuses an implicit
// narrowing, so the casts are gathered here. Arguments follow the field order of Rect, and callers
// must pass values that fit 16 bits.
Rect rectof(int top, int left, int bottom, int right) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

// The part of a span of length span (less a thumb of length thumb) that a value stands at.
int offsetfor(SInt32 value, SInt32 minimum, SInt32 maximum, int span) {
    // The subtraction is widened to 64 bits because the distance between two SInt32 limits can
    // exceed 32 bits.
    const std::int64_t range = std::int64_t(maximum) - minimum;
    if (range <= 0 || span <= 0) return 0;
    // Clamping keeps the result within 0 to span for a value outside the limits. With limits 0 to
    // 100 and a span of 200, value 25 gives 25 * 200 / 100 = 50; fractions are dropped.
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t(value) - minimum, 0, range);
    return int(v * span / range);
}

// Inverse of offsetfor for dragging: turns a pixel distance into a value change and adds it to
// start, the value that distance is measured from. A span of zero or less leaves start unchanged
// apart from the clamp.
SInt32 valuefor(SInt32 start, SInt32 minimum, SInt32 maximum, int moved, int span) {
    const std::int64_t range = std::int64_t(maximum) - minimum;
    if (range <= 0) return minimum;
    std::int64_t v = std::int64_t(start) + (span > 0 ? std::int64_t(moved) * range / span : 0);
    return SInt32(std::clamp<std::int64_t>(v, minimum, maximum));
}

} // namespace

// Lays out arrows, track and thumb along the longer side of the bounds; a square bar counts as
// horizontal. A vertical bar 15 wide and 200 high has 15-pixel arrows and a 170-pixel track. With
// limits 0 to 100 and a view size of 100, its thumb is 170 * 100 / 200 = 85 long, and value 50
// puts it 50 * 85 / 100 = 42 pixels down the track.
ScrollBarGeometry scrollbargeometry(const Rect& b, SInt32 value, SInt32 minimum, SInt32 maximum, SInt32 viewsize,
                                    bool proportional) {
    ScrollBarGeometry g;
    g.vertical = b.bottom - b.top > b.right - b.left;
    const int width = g.vertical ? b.right - b.left : b.bottom - b.top;
    const int length = g.vertical ? b.bottom - b.top : b.right - b.left;
    // Arrows take a square each, less when the bar is too short for two.
    const int arrow = std::min(width, length / 2);
    if (g.vertical) {
        g.up = rectof(b.top, b.left, b.top + arrow, b.right);
        g.down = rectof(b.bottom - arrow, b.left, b.bottom, b.right);
        g.track = rectof(b.top + arrow, b.left, b.bottom - arrow, b.right);
    } else {
        g.up = rectof(b.top, b.left, b.bottom, b.left + arrow);
        g.down = rectof(b.top, b.right - arrow, b.bottom, b.right);
        g.track = rectof(b.top, b.left + arrow, b.bottom, b.right - arrow);
    }
    const int tracklength = length - 2 * arrow;
    const std::int64_t range = std::int64_t(maximum) - minimum;
    // The thumb is square unless a proportional one comes out longer, so a huge range can't shrink
    // it below the bar's width.
    int thumb = width;
    if (proportional && viewsize > 0 && range > 0)
        thumb = int(std::max<std::int64_t>(width, std::int64_t(tracklength) * viewsize / (range + viewsize)));
    // The track must be strictly longer than the thumb, otherwise there is nowhere to drag it.
    // Callers must check hasthumb before relying on the thumb rectangle.
    g.hasthumb = range > 0 && tracklength > thumb && thumb > 0;
    if (!g.hasthumb) return g;
    const int at = offsetfor(value, minimum, maximum, tracklength - thumb);
    if (g.vertical) g.thumb = rectof(g.track.top + at, b.left, g.track.top + at + thumb, b.right);
    else g.thumb = rectof(b.top, g.track.left + at, b.bottom, g.track.left + at + thumb);
    return g;
}

ControlPartCode scrollbarpart(const ScrollBarGeometry& g, const Rect& bounds, SInt32 minimum, SInt32 maximum, Point p) {
    // An empty range disables the whole bar, arrows included.
    if (!PtInRect(p, &bounds) || maximum <= minimum) return kControlNoPart;
    if (PtInRect(p, &g.up)) return kControlUpButtonPart;
    if (PtInRect(p, &g.down)) return kControlDownButtonPart;
    // With a range but no room for a thumb, the arrows still respond while the track reports no
    // part.
    if (!g.hasthumb) return kControlNoPart;
    if (PtInRect(p, &g.thumb)) return kControlIndicatorPart;
    const bool before = g.vertical ? p.v < g.thumb.top : p.h < g.thumb.left;
    return before ? kControlPageUpPart : kControlPageDownPart;
}

// The span is track length less thumb length, the same one scrollbargeometry places the thumb
// with, so the thumb follows the pointer. With a span of 85 and limits 0 to 100, moving 17 pixels
// adds 20.
SInt32 scrollbarthumbvalue(const ScrollBarGeometry& g, SInt32 start, SInt32 minimum, SInt32 maximum, int moved) {
    const int span = g.vertical ? (g.track.bottom - g.track.top) - (g.thumb.bottom - g.thumb.top)
                                : (g.track.right - g.track.left) - (g.thumb.right - g.thumb.left);
    return valuefor(start, minimum, maximum, moved, span);
}

SliderGeometry slidergeometry(const Rect& b, SInt32 value, SInt32 minimum, SInt32 maximum, UInt16 orientation,
                              UInt16 ticks) {
    SliderGeometry g;
    g.vertical = b.bottom - b.top > b.right - b.left;
    constexpr int thumbthick = 11;
    // Tick marks take 6 pixels on the side the thumb points to.
    const int tickroom = ticks > 0 && orientation != kControlSliderDoesNotPoint ? 6 : 0;
    Rect body = b;
    if (g.vertical) {
        if (orientation == kControlSliderPointsUpOrLeft) body.left = SInt16(body.left + tickroom);
        else body.right = SInt16(body.right - tickroom);
        const int mid = (body.left + body.right) / 2;
        // The track is inset by half a thumb at both ends, so its ends meet the thumb's centre at
        // the extreme values.
        g.track = rectof(b.top + thumbthick / 2, mid - 2, b.bottom - thumbthick / 2, mid + 2);
        g.travel = (b.bottom - b.top) - thumbthick;
        // The value is mirrored because pixels count downwards while the minimum sits at the
        // bottom. With limits 0 to 100 and a travel of 100, value 25 places the thumb 75 pixels
        // from the top.
        const int at = offsetfor(maximum - (value - minimum), minimum, maximum, g.travel);
        g.thumb = rectof(b.top + at, body.left, b.top + at + thumbthick, body.right);
    } else {
        if (orientation == kControlSliderPointsUpOrLeft) body.top = SInt16(body.top + tickroom);
        else body.bottom = SInt16(body.bottom - tickroom);
        const int mid = (body.top + body.bottom) / 2;
        g.track = rectof(mid - 2, b.left + thumbthick / 2, mid + 2, b.right - thumbthick / 2);
        g.travel = (b.right - b.left) - thumbthick;
        const int at = offsetfor(value, minimum, maximum, g.travel);
        g.thumb = rectof(body.top, b.left + at, body.bottom, b.left + at + thumbthick);
    }
    return g;
}

ControlPartCode sliderpart(const SliderGeometry& g, const Rect& bounds, Point p) {
    if (!PtInRect(p, &bounds)) return kControlNoPart;
    if (PtInRect(p, &g.thumb)) return kControlIndicatorPart;
    // Vertical sliders have their minimum at the bottom.
    if (g.vertical) return p.v < g.thumb.top ? kControlPageDownPart : kControlPageUpPart;
    return p.h < g.thumb.left ? kControlPageUpPart : kControlPageDownPart;
}

SInt32 sliderthumbvalue(const SliderGeometry& g, SInt32 start, SInt32 minimum, SInt32 maximum, int moved) {
    // Dragging a vertical slider down gives a positive distance but must lower the value, hence
    // the sign change.
    return valuefor(start, minimum, maximum, g.vertical ? -moved : moved, g.travel);
}

ControlPartCode littlearrowspart(const Rect& bounds, Point p) {
    if (!PtInRect(p, &bounds)) return kControlNoPart;
    // The middle row belongs to the lower arrow: for bounds from 0 to 21, rows 0 to 9 are up and
    // 10 to 20 down.
    return p.v < (bounds.top + bounds.bottom) / 2 ? kControlUpButtonPart : kControlDownButtonPart;
}

TabsGeometry tabsgeometry(const Rect& b, std::span<const int> titlewidths, UInt16 direction, bool small) {
    TabsGeometry g;
    const int height = small ? 18 : 22, caps = small ? 8 : 12;
    const bool across = direction == 0 || direction == 1;
    const int room = across ? b.right - b.left : b.bottom - b.top;
    std::vector<int> sizes;
    int total = 0;
    for (int w : titlewidths) {
        // Tabs along the top or bottom fit their title plus a cap at each end, with a minimum of
        // three caps. Side tabs have a fixed pitch, so only the number of titles matters there.
        int size = across ? std::max(w + 2 * caps, 3 * caps) : height + 2;
        sizes.push_back(size);
        total += size;
    }
    // A row wider than the bounds is squeezed to equal shares.
    if (total > room && !sizes.empty()) {
        std::fill(sizes.begin(), sizes.end(), room / int(sizes.size()));
        // Division may leave pixels over, so the total is recomputed for centring: six tabs in 200
        // pixels get 33 each, 198 in all, and start 1 pixel in.
        total = room / int(sizes.size()) * int(sizes.size());
    }
    int at = (across ? b.left : b.top) + (room - total) / 2;
    for (int size : sizes) {
        switch (direction) {
            case 1: g.tabs.push_back(rectof(b.bottom - height, at, b.bottom, at + size)); break;
            case 2: g.tabs.push_back(rectof(at, b.right - 3 * caps - 40, at + size, b.right)); break;
            case 3: g.tabs.push_back(rectof(at, b.left, at + size, b.left + 3 * caps + 40)); break;
            default: g.tabs.push_back(rectof(b.top, at, b.top + height, at + size)); break;
        }
        at += size;
    }
    // The pane's edge runs through the middle of the tabs, so the two overlap by half a tab's
    // depth.
    g.pane = b;
    switch (direction) {
        case 1: g.pane.bottom = SInt16(b.bottom - height / 2); break;
        case 2: g.pane.right = SInt16(b.right - (3 * caps + 40) / 2); break;
        case 3: g.pane.left = SInt16(b.left + (3 * caps + 40) / 2); break;
        default: g.pane.top = SInt16(b.top + height / 2); break;
    }
    return g;
}

// Part codes are the tab index plus one, since zero is kControlNoPart.
ControlPartCode tabspart(const TabsGeometry& g, Point p) {
    for (size_t i = 0; i < g.tabs.size(); ++i)
        if (PtInRect(p, &g.tabs[i])) return ControlPartCode(i + 1);
    return kControlNoPart;
}

// Positive widths are taken as given; zero or negative ones share what remains. For bounds 100
// wide and widths 30, 0, 0, 0, the remaining 70 pixels are split into 24, 23 and 23.
std::vector<Rect> segmentrects(const Rect& b, std::span<const int> fixedwidths) {
    std::vector<Rect> out;
    if (fixedwidths.empty()) return out;
    int fixed = 0, automatic = 0;
    for (int w : fixedwidths) (w > 0 ? fixed += w : ++automatic);
    const int room = std::max(0, (b.right - b.left) - fixed);
    int share = automatic ? room / automatic : 0, extra = automatic ? room % automatic : 0;
    int at = b.left;
    for (int w : fixedwidths) {
        // Only automatic segments use up extra, so the leftover pixels go one each to the first of
        // them.
        int width = w > 0 ? w : share + (extra-- > 0 ? 1 : 0);
        // The right edge is cut at the bounds when fixed widths exceed them; a segment starting
        // beyond that edge contains no point.
        out.push_back(rectof(b.top, at, b.bottom, std::min<int>(at + width, b.right)));
        at += width;
    }
    return out;
}

ControlPartCode segmentpart(std::span<const Rect> segments, Point p) {
    for (size_t i = 0; i < segments.size(); ++i)
        if (PtInRect(p, &segments[i])) return ControlPartCode(i + 1);
    return kControlNoPart;
}

} // namespace velcontrols
