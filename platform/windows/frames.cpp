// Frames of the standard windows: their widths, boxes, regions, hit testing
// and drawing in our own look; custom shapes through the window's
// definition procedure.
#include "platform/fonts.h"
#include "platform/quickdraw/regionhandle.h"
#include "platform/windows/internal.h"

#include <algorithm>

namespace wm {

namespace {

// Title bar heights (border and separator included) and box sizes.
constexpr int titleheight = 22;
// Both bar heights include the one-pixel border and the one-pixel separator, so a small bar of 16
// leaves 14 rows for its face. widths uses this same number for the top of a floating window and
// for the left side of a side-titled one.
constexpr int smalltitleheight = 16;
constexpr int boxsize = 12;
constexpr int smallboxsize = 9;
constexpr int growsize = 15;

// Colours (0xAARRGGBB).
constexpr UInt32 black = 0xFF000000;
constexpr UInt32 inactiveborder = 0xFF6E6E6E;
constexpr UInt32 activebar = 0xFFE4E4E4;
constexpr UInt32 stripe = 0xFFB9B9B9;
constexpr UInt32 inactivebar = 0xFFF2F2F2;
constexpr UInt32 metalbar = 0xFFC8C8C8;
constexpr UInt32 boxface = 0xFFF8F8F8;
constexpr UInt32 modalface = 0xFFD0D0D0;

// These are the frames for which titlebar, boxrect and the collapse logic give an answer. The
// other frames, custom included, get empty rectangles there, and callers test for empty instead of
// testing the frame again.
bool titled(Frame f) {
    return f == Frame::document || f == Frame::movablemodal || f == Frame::floating || f == Frame::sidefloating;
}

bool small(Frame f) { return f == Frame::floating || f == Frame::sidefloating; }

// The title bar, global (empty for windows without one).
Rect titlebar(const Window& w) {
    if (!titled(w.frame)) return Rect{0, 0, 0, 0};
    Rect wid = widths(w);
    Rect c = w.content;
    // The side bar runs the full height of the structure, borders included, and ends where the
    // content begins. A top bar instead spans the full width. Both are derived from widths, so the
    // bar and the buffer layout cannot drift apart.
    if (w.frame == Frame::sidefloating) return qd::makerect(c.top - wid.top, c.left - wid.left, c.bottom + wid.bottom, c.left);
    return qd::makerect(c.top - wid.top, c.left - wid.left, c.top, c.right + wid.right);
}

// This is the full box even for a collapsed window. The buffer keeps its full size while
// collapsed, so drawframe goes on painting in this box, and reshape alone narrows what shows to
// the title bar.
Rect structurebox(const Window& w) {
    Rect wid = widths(w);
    Rect c = w.content;
    return qd::makerect(c.top - wid.top, c.left - wid.left, c.bottom + wid.bottom, c.right + wid.right);
}

// The full zoom attribute is the horizontal and vertical zoom bits together, so a window with
// either direction alone has the box too.
bool haszoom(const Window& w) { return w.attributes & kWindowFullZoomAttribute; }
// Collapsing leaves just the title bar on the screen, so a frame without one cannot offer the box.
bool hascollapse(const Window& w) { return (w.attributes & kWindowCollapseBoxAttribute) && titled(w.frame); }
bool hasclose(const Window& w) { return w.attributes & kWindowCloseBoxAttribute; }

// The region a custom window's definition procedure gives for a code.
qd::Region customregion(const Window& w, WindowRegionCode code) {
    if (!w.defproc) return qd::Region();
    // The procedure writes its answer into this handle. It is copied into a region before the
    // handle is disposed, and an error from the procedure, like a missing procedure, comes back as
    // an empty region.
    RgnHandle h = NewRgn();
    GetWindowRegionRec rec{h, code};
    long err = w.defproc(w.varcode, w.ref, kWindowMsgGetRegion, reinterpret_cast<long>(&rec));
    qd::Region r = err == noErr ? qd::getregion(h) : qd::Region();
    DisposeRgn(h);
    return r;
}

UInt32 border(const Window& w) { return w.hilited ? black : inactiveborder; }

// Drawing into the buffer, in buffer coordinates.
struct Painter {
    Window& w;
    // The canvas is built from the pixel buffer as it is now, so a Painter must not be kept across
    // a rebuffer. It is declared after w because its initializer reads w.
    velscreen::Canvas canvas{w.pixels.data(), w.bufwidth()};
    Rect local(const Rect& global) const {
        Rect r = global;
        OffsetRect(&r, SInt16(-w.bufrect.left), SInt16(-w.bufrect.top));
        // Clipping to the buffer keeps a fill from writing outside the pixels when a rectangle
        // reaches past the frame, as a box can in a very narrow window.
        return qd::sectrect(r, Rect{0, 0, SInt16(w.bufheight()), SInt16(w.bufwidth())});
    }
    void fill(const Rect& global, UInt32 color) {
        Rect r = local(global);
        if (!qd::emptyrect(r)) velscreen::fillpixels(canvas, r, color);
    }
    // Draws a one-pixel outline just inside the rectangle as four fills. The corners are painted
    // twice, which does no harm because a fill replaces pixels.
    void frame(const Rect& global, UInt32 color) {
        fill(qd::makerect(global.top, global.left, global.top + 1, global.right), color);
        fill(qd::makerect(global.bottom - 1, global.left, global.bottom, global.right), color);
        fill(qd::makerect(global.top, global.left, global.bottom, global.left + 1), color);
        fill(qd::makerect(global.top, global.right - 1, global.bottom, global.right), color);
    }
};

void drawbox(Painter& p, const Window& w, SInt16 hit) {
    Rect r = boxrect(w, hit);
    if (qd::emptyrect(r)) return;
    // The two zoom codes share one box, and tracking may hold either of them, while drawframe asks
    // with wInZoomOut. Both are matched crosswise so that the box shows pressed in either state.
    bool pressed = w.pressed == hit || (hit == wInZoomOut && w.pressed == wInZoomIn) ||
                   (hit == wInZoomIn && w.pressed == wInZoomOut);
    p.fill(r, pressed ? black : boxface);
    p.frame(r, black);
    if (pressed) return;
    int size = r.right - r.left;
    if (hit == wInZoomIn || hit == wInZoomOut) {
        // The zoom mark is a smaller square sharing the box's top-left corner. For the 12-pixel
        // box it is 7 by 7, for the 9-pixel one 5 by 5.
        p.frame(qd::makerect(r.top, r.left, r.top + size / 2 + 1, r.left + size / 2 + 1), black);
    } else if (hit == wInCollapseBox) {
        int mid = r.top + size / 2;
        p.fill(qd::makerect(mid - 1, r.left, mid + 1, r.right), black);
    }
}

// The title, truncated with an ellipsis to the room between the boxes.
void drawtitle(Window& w, const Rect& room, bool hilited) {
    if (w.title.empty() || qd::emptyrect(room) || w.frame == Frame::sidefloating) return;
    // The guard makes the frame port current, and the caller's port is wanted back afterwards.
    // That port has 0,0 at the buffer's top-left, hence the offset of the global room by bufrect.
    PortGuard guard(w.frameport);
    Rect local = room;
    OffsetRect(&local, SInt16(-w.bufrect.left), SInt16(-w.bufrect.top));
    bool smallbar = small(w.frame);
    TextFont(smallbar ? 1 : systemFont);
    TextSize(smallbar ? 9 : 12);
    TextFace(normal);
    TextMode(srcOr);
    RGBColor fore = hilited ? RGBColor{0, 0, 0} : RGBColor{0x8A8A, 0x8A8A, 0x8A8A};
    RGBForeColor(&fore);
    // Truncation edits the characters in place, so it works on a copy and w.title keeps the full
    // text for the next, perhaps wider, drawing.
    std::string text = w.title;
    int roomwidth = local.right - local.left;
    SInt16 length = SInt16(std::min<std::size_t>(text.size(), 32767));
    (void)TruncText(SInt16(std::min(roomwidth, 32767)), text.data(), &length, truncEnd);  // what fits is drawn
    text.resize(std::size_t(length));
    FontInfo info;
    GetFontInfo(&info);
    int textwidth = TextWidth(text.data(), 0, length);
    int left = local.left + std::max(0, (roomwidth - textwidth) / 2);
    // Centres the span from ascent to descent. With a room 20 high, ascent 12 and descent 3 the
    // baseline is (20 + 12 - 3) / 2 = 14 below the top, leaving 2 rows above the text and 3 below.
    int baseline = local.top + ((local.bottom - local.top) + info.ascent - info.descent) / 2;
    ClipRect(&local);
    MoveTo(SInt16(left), SInt16(baseline));
    DrawText(text.data(), 0, SInt16(text.size()));
    // The frame port lives as long as the window, so the clip is opened again. Otherwise the next
    // drawing in the port would be cut to this title's room.
    Rect all{-32768, -32768, 32767, 32767};
    ClipRect(&all);
}

} // namespace

// Chooses a look from the definition id when there is one (zero or above), otherwise from the
// class. It does not return Frame::custom, which newwindow sets itself for a window with a
// procedure. reframe calls it again with the stored id after a change of class or attributes, so
// the result must depend on these arguments alone.
Frame framefor(SInt16 procID, WindowClass wclass, WindowAttributes attributes) {
    bool notitle = attributes & kWindowNoTitleBarAttribute;
    auto floating = [&] {
        if (notitle) return Frame::plain;
        return attributes & kWindowSideTitlebarAttribute ? Frame::sidefloating : Frame::floating;
    };
    switch (procID) {
    case dBoxProc:
    case kWindowModalDialogProc:
    case kWindowAlertProc: return Frame::modal;
    case plainDBox:
    case kWindowPlainDialogProc: return Frame::plain;
    case altDBoxProc:
    case kWindowShadowDialogProc: return Frame::shadow;
    case movableDBoxProc:
    case kWindowMovableModalDialogProc:
    case kWindowMovableAlertProc:
    case kWindowMovableModalGrowProc: return notitle ? Frame::plain : Frame::movablemodal;
    default: break;
    }
    // The ids from 1056 to 1087 are the floating ones. The side title bar comes from the
    // attribute, which attributesforproc sets for ids from 1072 on.
    if (procID >= 1056 && procID < 1088) return floating();
    if (procID >= 0) return notitle ? Frame::plain : Frame::document;
    // No definition: the class decides.
    switch (wclass) {
    case kAlertWindowClass:
    case kModalWindowClass: return Frame::modal;
    case kMovableAlertWindowClass:
    case kMovableModalWindowClass: return notitle ? Frame::plain : Frame::movablemodal;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass: return floating();
    case kSheetWindowClass:
    case kSheetAlertWindowClass: return Frame::sheet;
    case kPlainWindowClass:
    case kHelpWindowClass: return Frame::plain;
    default: return notitle ? Frame::plain : Frame::document;
    }
}

// The one source of the frame's geometry: rebuffer sizes the buffer from it, and titlebar,
// structurebox and SetWindowBounds add or subtract it. A changed number needs a new buffer, which
// is why reframe calls rebuffer. The shadow's 3 at the bottom and right is one pixel of border and
// two of shadow.
Rect widths(const Window& w) {
    switch (w.frame) {
    case Frame::document:
    case Frame::movablemodal: return Rect{titleheight, 1, 1, 1};
    case Frame::floating: return Rect{smalltitleheight, 1, 1, 1};
    case Frame::sidefloating: return Rect{1, smalltitleheight, 1, 1};
    case Frame::modal: return Rect{4, 4, 4, 4};
    case Frame::plain:
    case Frame::sheet: return Rect{1, 1, 1, 1};
    case Frame::shadow: return Rect{1, 1, 3, 3};
    case Frame::custom: return Rect{0, 0, 0, 0};
    }
    return Rect{0, 0, 0, 0};
}

Rect boxrect(const Window& w, SInt16 hit) {
    if (!titled(w.frame)) return Rect{0, 0, 0, 0};
    Rect bar = titlebar(w);
    bool smallbar = small(w.frame);
    int size = smallbar ? smallboxsize : boxsize;
    int inset = smallbar ? 4 : 8;
    int gap = smallbar ? 3 : 5;
    bool movable = w.frame == Frame::movablemodal;
    if (w.frame == Frame::sidefloating) {
        // In a side bar the boxes stack downwards and are centred across its 16 pixels: (16 - 9) /
        // 2 puts them 3 from the left. The close box starts 4 below the top, and the zoom box then
        // 4 + 9 + 3 = 16 below it, or at 4 when there is no close box.
        int left = bar.left + (bar.right - bar.left - size) / 2;
        int top = bar.top + inset;
        if (hit == wInGoAway) return hasclose(w) ? qd::makerect(top, left, top + size, left + size) : Rect{0, 0, 0, 0};
        if (hasclose(w)) top += size + gap;
        if (hit == wInZoomIn || hit == wInZoomOut)
            return haszoom(w) ? qd::makerect(top, left, top + size, left + size) : Rect{0, 0, 0, 0};
        return Rect{0, 0, 0, 0};
    }
    // Centres the box in the bar without its border and separator rows. For a document bar that is
    // 1 + (22 - 2 - 12) / 2 = 5 rows down, for a small bar 1 + (16 - 2 - 9) / 2 = 3.
    int top = bar.top + 1 + (bar.bottom - bar.top - 2 - size) / 2;
    if (hit == wInGoAway) {
        if (!hasclose(w) || movable) return Rect{0, 0, 0, 0};
        return qd::makerect(top, bar.left + inset, top + size, bar.left + inset + size);
    }
    int right = bar.right - inset;
    bool zoom = haszoom(w) && !movable;
    if (hit == wInZoomIn || hit == wInZoomOut)
        return zoom ? qd::makerect(top, right - size, top + size, right) : Rect{0, 0, 0, 0};
    if (hit == wInCollapseBox) {
        if (!hascollapse(w) || movable) return Rect{0, 0, 0, 0};
        // The collapse box stands to the left of the zoom box and takes its place when there is
        // none. In a document window its right edge is 8 from the bar's end, or 8 + 12 + 5 = 25
        // with a zoom box.
        if (zoom) right -= size + gap;
        return qd::makerect(top, right - size, top + size, right);
    }
    return Rect{0, 0, 0, 0};
}

bool hasgrowbox(const Window& w) {
    return (w.attributes & kWindowResizableAttribute) && w.frame != Frame::custom && !w.collapsed;
}

Rect growrect(const Window& w) {
    // The 15 by 15 corner lies inside the content, so hittest has to try it before answering
    // wInContent.
    return qd::makerect(w.content.bottom - growsize, w.content.right - growsize, w.content.bottom, w.content.right);
}

// Sets shape and rectangular together. hittest, extent, paint and opaque all rely on them, so this
// must run after a change of geometry, frame or collapsed state, and before the new area is marked
// for the screen.
void reshape(Window& w) {
    if (w.frame == Frame::custom) {
        qd::Region s = customregion(w, kWindowStructureRgn);
        // A custom shape is cut to the content because its frame widths are zero and the buffer
        // holds nothing beyond it. When the procedure gives no region, the whole content is the
        // shape.
        w.shape = s.empty() ? qd::Region(w.content) : qd::sect(s, qd::Region(w.content));
        w.rectangular = w.shape.isrect() && w.shape.bounds() == w.content;
        return;
    }
    Rect box = structurebox(w);
    if (w.collapsed && titled(w.frame)) box = titlebar(w);
    if (w.frame == Frame::shadow && !w.collapsed) {
        // Two equal rectangles, the shadow shifted by 2 down and right. In a 100 by 100 box they
        // cover 0 to 98 and 2 to 100, so 2 by 2 notches at the top right and bottom left stay
        // outside, and the shape is not a plain rectangle.
        Rect body = qd::makerect(box.top, box.left, box.bottom - 2, box.right - 2);
        Rect shadow = qd::makerect(box.top + 2, box.left + 2, box.bottom, box.right);
        w.shape = qd::unite(qd::Region(body), qd::Region(shadow));
        w.rectangular = false;
        return;
    }
    w.shape = qd::Region(box);
    w.rectangular = true;
}

qd::Region region(const Window& w, WindowRegionCode code) {
    // Structure and opaque are answered from w.shape, as reshape last worked it out, so they agree
    // with what is painted and hit. The other codes ask the procedure again at each call.
    if (w.frame == Frame::custom) {
        if (code == kWindowGrowRgn || code == kWindowContentRgn || code == kWindowStructureRgn ||
            code == kWindowOpaqueRgn || code == kWindowDragRgn || code == kWindowCloseBoxRgn || code == kWindowTitleBarRgn)
            return code == kWindowStructureRgn || code == kWindowOpaqueRgn ? w.shape : customregion(w, code);
        return customregion(w, code);
    }
    switch (code) {
    case kWindowStructureRgn:
    case kWindowOpaqueRgn: return w.shape;
    case kWindowContentRgn: return w.collapsed ? qd::Region() : qd::Region(w.content);
    case kWindowTitleBarRgn: return qd::Region(titlebar(w));
    case kWindowTitleTextRgn: {
        Rect bar = titlebar(w);
        if (qd::emptyrect(bar)) return qd::Region();
        Rect close = boxrect(w, wInGoAway), zoom = boxrect(w, wInZoomOut), collapse = boxrect(w, wInCollapseBox);
        // The room starts 8 after the close box and ends 8 before the innermost box on the right.
        // The collapse box is tried first because it stands left of the zoom box. With a bar from
        // 0 to 300 and three boxes, the close box ends at 20 and the collapse box starts at 263,
        // so the title gets 28 to 255.
        int left = qd::emptyrect(close) ? bar.left + 8 : close.right + 8;
        int right = bar.right - 8;
        if (!qd::emptyrect(collapse)) right = collapse.left - 8;
        else if (!qd::emptyrect(zoom)) right = zoom.left - 8;
        return qd::Region(qd::makerect(bar.top + 1, left, bar.bottom - 1, right));
    }
    case kWindowCloseBoxRgn: return qd::Region(boxrect(w, wInGoAway));
    case kWindowZoomBoxRgn: return qd::Region(boxrect(w, wInZoomOut));
    case kWindowCollapseBoxRgn: return qd::Region(boxrect(w, wInCollapseBox));
    case kWindowDragRgn: {
        qd::Region r(titlebar(w));
        for (SInt16 hit : {wInGoAway, wInZoomOut, wInCollapseBox}) r = qd::diff(r, qd::Region(boxrect(w, hit)));
        return r;
    }
    case kWindowGrowRgn: return hasgrowbox(w) ? qd::Region(growrect(w)) : qd::Region();
    default: return qd::Region();
    }
}

SInt16 hittest(const Window& w, Point where) {
    // Testing the shape first covers the holes of custom windows, the notches beside a shadow and
    // the vanished content of a collapsed window, so the tests below need not think of them.
    if (!w.shape.contains(where.h, where.v)) return wNoHit;
    if (w.frame == Frame::custom) {
        // Packs the point with v in the high half and h in the low one. The casts through UInt16
        // keep a negative h from spreading its sign into v: v = 10 and h = -1 give 0x000AFFFF.
        long param = long((UInt32(UInt16(where.v)) << 16) | UInt16(where.h));
        return w.defproc ? SInt16(w.defproc(w.varcode, w.ref, kWindowMsgHitTest, param)) : SInt16(wNoHit);
    }
    auto in = [&](const Rect& r) { return PtInRect(where, &r); };
    if (!w.collapsed && in(w.content)) {
        if (hasgrowbox(w) && in(growrect(w))) return wInGrow;
        return wInContent;
    }
    // What is inside the shape but in neither content nor bar is border, which does not drag.
    if (!in(titlebar(w))) return wInStructure;
    // Boxes answer only in a highlighted window; elsewhere the bar drags.
    if (w.hilited) {
        if (in(boxrect(w, wInGoAway))) return wInGoAway;
        if (in(boxrect(w, wInZoomOut))) return IsWindowInStandardState(w.ref, nullptr, nullptr) ? wInZoomIn : wInZoomOut;
        if (in(boxrect(w, wInCollapseBox))) return wInCollapseBox;
    }
    return wInDrag;
}

void drawframe(Window& w) {
    if (w.frame == Frame::custom) {
        // The procedure draws what it wants (the close box while tracked) into the content.
        if (w.defproc && w.visible) w.defproc(w.varcode, w.ref, kWindowMsgDraw, w.pressed == wInGoAway ? wInGoAway : 0);
        // The procedure may give another shape from one drawing to the next, so the shape is asked
        // for again before the window is marked. The standard frames below do not need this: their
        // callers reshape when the geometry changes.
        reshape(w);
        invalidatescreen(w);
        return;
    }
    Painter p{w};
    Rect s = structurebox(w);
    UInt32 edge = border(w);
    switch (w.frame) {
    case Frame::modal:
        p.fill(s, modalface);
        p.frame(s, black);
        p.frame(qd::makerect(w.content.top - 1, w.content.left - 1, w.content.bottom + 1, w.content.right + 1), black);
        break;
    case Frame::shadow:
        // The two strips fill the part of the shadow that shows beside the body. They start 2 in
        // from the left and from the top, matching the notches that reshape leaves out of the
        // shape.
        p.fill(qd::makerect(s.bottom - 2, s.left + 2, s.bottom, s.right), black);
        p.fill(qd::makerect(s.top + 2, s.right - 2, s.bottom, s.right), black);
        p.frame(qd::makerect(s.top, s.left, s.bottom - 2, s.right - 2), black);
        break;
    case Frame::plain:
    case Frame::sheet:
        p.frame(s, edge);
        break;
    default: {
        p.frame(s, edge);
        Rect bar = titlebar(w);
        bool side = w.frame == Frame::sidefloating;
        Rect inner = side ? qd::makerect(bar.top + 1, bar.left + 1, bar.bottom - 1, bar.right - 1)
                          : qd::makerect(bar.top + 1, bar.left + 1, bar.bottom - 1, bar.right - 1);
        UInt32 face = !w.hilited ? inactivebar : (w.attributes & kWindowMetalAttribute) ? metalbar : activebar;
        p.fill(inner, face);
        // The separator between the bar and the content.
        if (side)
            p.fill(qd::makerect(bar.top, bar.right - 1, bar.bottom, bar.right), edge);
        else
            p.fill(qd::makerect(bar.bottom - 1, bar.left, bar.bottom, bar.right), edge);
        qd::Region textrgn = region(w, kWindowTitleTextRgn);
        if (w.hilited) {
            // Pinstripes on both sides of the title.
            Rect room = textrgn.empty() ? inner : textrgn.bounds();
            // Zero stands for no title. The gap below is then empty and the left and right stripes
            // meet in the middle.
            int titlewidth = 0;
            if (!w.title.empty() && !side) {
                PortGuard guard(w.frameport);
                TextFont(small(w.frame) ? 1 : systemFont);
                TextSize(small(w.frame) ? 9 : 12);
                TextFace(normal);
                // The 12 extra pixels leave 6 of plain bar on either side of the text. A title too
                // long for the room takes the whole room, as drawtitle will truncate it to that.
                titlewidth = std::min<int>(room.right - room.left,
                                           TextWidth(w.title.data(), 0, SInt16(std::min<std::size_t>(w.title.size(), 255))) + 12);
            }
            int mid = (room.left + room.right) / 2;
            // Rounding the right half up keeps the gap's exact width when it is odd: 25 becomes 12
            // to the left of the middle and 13 to the right.
            Rect gapr = qd::makerect(inner.top, mid - titlewidth / 2, inner.bottom, mid + (titlewidth + 1) / 2);
            int from = side ? inner.left + 2 : inner.top + 2, to = side ? inner.right - 2 : inner.bottom - 2;
            // Stripes go on alternate lines, two pixels clear of the bar's face. In a 22-pixel bar
            // they lie at offsets 4, 6 and so on up to 18, which makes eight.
            for (int at = from + 1; at < to; at += 2) {
                if (side) {
                    p.fill(qd::makerect(inner.top + 2, at, inner.bottom - 2, at + 1), stripe);
                } else {
                    p.fill(qd::makerect(at, inner.left + 2, at + 1, gapr.left), stripe);
                    p.fill(qd::makerect(at, gapr.right, at + 1, inner.right - 2), stripe);
                }
            }
            for (SInt16 hit : {wInGoAway, wInZoomOut, wInCollapseBox}) {
                Rect box = boxrect(w, hit);
                if (qd::emptyrect(box)) continue;
                // Wipes the stripes around the box, one pixel above and below and two at the
                // sides, before the box goes on top. It must follow the stripes and come before
                // drawbox.
                p.fill(qd::makerect(box.top - 1, box.left - 2, box.bottom + 1, box.right + 2), face);
                drawbox(p, w, hit);
            }
        }
        // The title comes last, over the gap left in the stripes. An inactive window skips the
        // stripes and boxes but still gets its title, in grey.
        if (!textrgn.empty()) drawtitle(w, textrgn.bounds(), w.hilited);
        break;
    }
    }
    invalidatescreen(w);
}

// Paints straight into the output, not into the window's buffer, so the program's own pixels in
// that corner survive. box must be the 15 by 15 rectangle from growrect, and area must lie within
// it, since both index the picture directly.
void paintgrowbox(const Rect& box, const Rect& area, velscreen::Canvas& out) {
    // 15 x 15: a light square with a small box overlapping a larger one.
    static const char* const picture[growsize] = {
        "#..............", "#..............", "#..#####.......", "#..#...#.......", "#..#...#####...",
        "#..#...#...#...", "#..#####...#...", "#.....#....#...", "#.....#....#...", "#.....#....#...",
        "#.....######...", "#..............", "#..............", "#..............", "###############"};
    for (int v = area.top; v < area.bottom; ++v)
        for (int h = area.left; h < area.right; ++h) {
            char c = picture[v - box.top][h - box.left];
            out.at(h, v) = c == '#' ? (h == box.left || v == box.bottom - 1 ? 0xFF9A9A9A : black) : 0xFFEDEDED;
        }
}

} // namespace wm
