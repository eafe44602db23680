// The outline region of a part: the area its style and geometry cover, made
// by recording the shape's outline into a region on a small port of our own
// (so no port the caller draws in, or records a picture in, sees it).
#include "render/outline.h"

#include "foundation/errors.h"
#include "foundation/geometry.h"
#include "platform/memory.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"

#include <vector>

namespace {

enum class shape { none, rect, roundrect, oval, polygon, arc };

shape shapeofstyle(UInt16 style, SInt16* ovalwidth, SInt16* ovalheight) {
    switch (style) {
    case 100: case 103: case 105: case 106: case 108:
    case 200: case 203: case 204: case 205: case 206:
    case 228: case 229: case 230:
    case 300: case 301: case 302: case 303:
        return shape::rect;
    case 101: return shape::roundrect;
    case 201:
        *ovalwidth = *ovalheight = 4;
        return shape::roundrect;
    case 102: case 207: return shape::oval;
    case 104: case 202: return shape::polygon;
    case 107: return shape::arc;
    default: return style >= 209 && style <= 226 ? shape::rect : shape::none;
    }
}

// A 1-by-1 world made current for the length of a scope, to record in.
class recordingport {
public:
    recordingport() {
        Rect r{0, 0, 1, 1};
        if (NewGWorld(&world_, 1, &r, CTabHandle{}, GDHandle{}, 0) != noErr) world_ = GWorldPtr{};
        GetPort(&saved_);
        if (world_) SetPort(world_);
    }
    ~recordingport() {
        SetPort(saved_);
        if (world_) DisposeGWorld(world_);
    }
    recordingport(const recordingport&) = delete;
    recordingport& operator=(const recordingport&) = delete;
    explicit operator bool() const { return bool(world_); }

private:
    GWorldPtr world_{};
    GrafPtr saved_{};
};

// The quadrant of an angle, 1 to 4 clockwise from 12 o'clock; 0 for a
// negative angle.
int quadrant(int angle) { return angle < 0 ? 0 : angle / 90 % 4 + 1; }

Point cornerof(const Rect& r, int q) {
    switch (q) {
    case 1: return Point{r.top, r.right};
    case 2: return Point{r.bottom, r.right};
    case 3: return Point{r.bottom, r.left};
    default: return Point{r.top, r.left};
    }
}

int ccw(int q) { return q == 1 ? 4 : q - 1; }

// The polygon of an arc's oval that the arc leaves out: from the arc's end
// point to the centre, its start point and the corners of the oval rectangle
// counter-clockwise from the start's quadrant, closed back to the end point.
// Empty for a negative start angle (the arc covers its whole oval).
std::vector<Point> arcleftout(const Rect& oval, SInt16 startangle, SInt16 arcangle) {
    std::vector<Point> poly;
    const int s = startangle % 360, e = (startangle + arcangle) % 360;
    const int qs = quadrant(s);
    if (!qs) return poly;
    int qe = quadrant(e);
    Point S, E;
    arcpoint(&oval, SInt16(s), &S);
    arcpoint(&oval, SInt16(e), &E);
    const Point C{SInt16(oval.top + (oval.bottom - oval.top) / 2), SInt16(oval.left + (oval.right - oval.left) / 2)};
    poly = {E, C, S};
    if (!qe) qe = ccw(qs);
    if (qe != qs) {
        for (int q = qs;; q = ccw(q)) {
            poly.push_back(cornerof(oval, q));
            if (q == qe) break;
        }
    } else if (e >= s) {
        for (int q = qs, k = 0; k < 4; ++k, q = ccw(q)) poly.push_back(cornerof(oval, q));
        poly.push_back(cornerof(oval, qs));
    } else {
        poly.push_back(cornerof(oval, qs));
    }
    poly.push_back(E);
    return poly;
}

} // namespace

SInt16 getrgnfromspot(const spot* part, RgnHandle* out) {
    *out = RgnHandle{};
    SInt16 ow = spotovalwidth(*part), oh = spotovalheight(*part);
    const shape kind = shapeofstyle(part->style, &ow, &oh);
    if (kind == shape::none) return 0;
    RgnHandle rgn = NewRgn();
    if (!rgn) return errnomemory;
    const Rect r = part->rect;
    if (kind == shape::rect) {
        RectRgn(rgn, &r);
        *out = rgn;
        return 0;
    }
    recordingport port;
    if (!port) {
        DisposeRgn(rgn);
        return errnomemory;
    }
    switch (kind) {
    case shape::roundrect:
        OpenRgn();
        FrameRoundRect(&r, ow, oh);
        CloseRgn(rgn);
        break;
    case shape::oval:
        OpenRgn();
        FrameOval(&r);
        CloseRgn(rgn);
        break;
    case shape::polygon: {
        RgnHandle poly = polytorgn(PolyHandle(part->contents));
        if (poly) {
            CopyRgn(poly, rgn);
            DisposeRgn(poly);
        }
        break;
    }
    default: {
        const Rect oval = spotoval(*part);
        OpenRgn();
        FrameOval(&oval);
        CloseRgn(rgn);
        const std::vector<Point> left = arcleftout(oval, spotstartangle(*part), spotarcangle(*part));
        if (!left.empty()) {
            ScopedRgn cut;
            OpenRgn();
            MoveTo(left[0].h, left[0].v);
            for (std::size_t i = 1; i < left.size(); ++i) LineTo(left[i].h, left[i].v);
            CloseRgn(cut);
            DiffRgn(rgn, cut, rgn);
        }
        break;
    }
    }
    *out = rgn;
    return 0;
}

SInt16 spotorgn(const objread* ref, RgnHandle* out) {
    *out = RgnHandle{};
    if (ref->kind != objpart || ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist)) return errnopart;
    const spot part = getspot(ref->partlist, ref->partindex);
    return getrgnfromspot(&part, out);
}
