// Selections inside the bitmap being painted: the select tool's rectangles,
// the lasso's outlines, dragging them (moving, copying with option, a trail
// of copies with option and command), committing them into the bitmap, and
// the paint clipboard ('PICT' on the scrap; comment 12345 marks a lasso).
#include "card/paintselect.h"

#include "card/cardwindow.h"
#include "card/drawgeometry.h"
#include "card/painting.h"
#include "card/painttools.h"
#include "card/tools.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/graphics.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// copyto puts this comment into a lasso's picture ahead of the pixels. On the way back, paste
// learns through PpaintRTgathercom that the picture was a lasso and rebuilds the mask.
constexpr SInt16 commentlasso = 12345;

// A null port when the paint window is gone. Callers test for it and skip the window drawing,
// while the work on the offscreen ports goes on.
GrafPtr windowport() {
    return IsValidWindowPtr(mainglobals.paintwind) ? GrafPtr(GetWindowPort(mainglobals.paintwind)) : GrafPtr();
}

const BitMap* bits(GrafPtr port) { return GetPortBitMapForCopyBits(port); }

// A session whose ports still draw into its bitmap's pixels.
bool painting() { return paintwhole(); }

// The start of a command on the selection: a session whose bitmap a script
// changed since it opened is put down first (the command has no status to
// give back), so the command works only on the bitmap as it is.
bool paintready() {
    (void)endchangedpaint();
    return painting();
}

// Bytes in a row of 8-bit pixels, rounded up to a multiple of four: a width of 13 gives (13 + 3) &
// ~3 = 16. Code that indexes selbits must step by this and not by the width.
SInt32 row8() { return ((mainglobals.paintbounds.right - mainglobals.paintbounds.left) + 3) & ~3; }

void redraw() {
    if (GrafPtr window = windowport()) {
        PortGuard guard(window);
        drawbmap();
    }
}

// Copies part of an offscreen port to the window at the same card coordinates. The rectangle is
// first cut to the bitmap, so nothing is drawn over the card around it, and an empty overlap draws
// nothing.
void showfrom(GrafPtr from, Rect r) {
    GrafPtr window = windowport();
    if (!window || !SectRect(&r, &mainglobals.paintbounds, &r)) return;
    PortGuard guard(window);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    CopyBits(bits(from), bits(window), &r, &r, srcCopy, RgnHandle{});
}

// Plain drawing into one of the session's ports.
struct Drawing {
    // The guard is built before the body runs, so the pen and pattern calls act on the given port.
    // EraseRect and ScrollRect fill with the background pattern, so the white set here is what
    // erasebuffer and scroll leave behind.
    explicit Drawing(GrafPtr port) : guard(port) {
        PenNormal();
        restcolor();
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
    }
    PortGuard guard;
};

void erasebuffer(GrafPtr port, const Rect& r) {
    Drawing d(port);
    EraseRect(&r);
}

void copyrect(GrafPtr from, GrafPtr to, const Rect& src, const Rect& dst, SInt16 mode = srcCopy) {
    Drawing d(to);
    CopyBits(bits(from), bits(to), &src, &dst, mode, RgnHandle{});
}

// The selection's pixels at src copied through the mask (over src) to dst.
void copymasked(GrafPtr to, const Rect& src, const Rect& dst) {
    Drawing d(to);
    // The mask is read at src because the mask world and the selection port share the card's
    // coordinates. Just dst may lie elsewhere, as during a drag; it has the size of src, so
    // nothing is scaled.
    CopyMask(bits(mainglobals.selport), bits(mainglobals.maskworld), bits(to), &src, &src, &dst);
}

// Shows the floating selection at its place over the bitmap: a lasso
// through its mask (the bitmap shows at its unselected pixels), a rectangle
// whole.
void showfloating() {
    const Rect r = mainglobals.selrect;
    // The picture is put together in the scratch port, bitmap first and selection on top, so the
    // bitmap's own pixels stay as they are until the selection is committed.
    copyrect(mainglobals.paintport, mainglobals.scratchport, r, r);
    if (mainglobals.lassosel) copymasked(mainglobals.scratchport, r, r);
    else copyrect(mainglobals.selport, mainglobals.scratchport, r, r);
    showfrom(mainglobals.scratchport, r);
}

// True when the whole buffer holds index 0, row padding included. It looks beyond the selection's
// rectangle, so the buffer must have been erased before the selection was taken.
bool blank(Handle pixels) {
    const UInt8* p = derefread(pixels);
    return std::all_of(p, p + GetHandleSize(pixels), [](UInt8 b) { return b == 0; });
}

// The mask world's bit at a card point.
bool maskbit(const BitMap* mask, SInt16 v, SInt16 h) {
    // The mask covers rowBytes' two flag bits, and the leftmost pixel is a byte's high bit: x = 10
    // reads byte 1, shifted right by 7 - 2 = 5. There is no range check, so the caller must keep
    // the point inside the mask's bounds.
    const SInt32 y = v - mask->bounds.top, x = h - mask->bounds.left;
    return (UInt8(mask->baseAddr[y * (mask->rowBytes & 0x3FFF) + x / 8]) >> (7 - x % 8)) & 1;
}

// The rectangle moved by the offset and kept inside the bounds, its size unchanged.
Rect keepinside(Rect r, SInt16 dh, SInt16 dv) {
    // Pushes back by the overshoot on each side. With bounds 0 to 100, a rectangle 80 to 100 moved
    // by 30 becomes 110 to 130 and is then shifted by -30 to 80 to 100. A rectangle larger than
    // the bounds could not satisfy both sides; selections are cut to the bounds before they get
    // here.
    OffsetRect(&r, dh, dv);
    const Rect b = mainglobals.paintbounds;
    if (r.top < b.top) OffsetRect(&r, 0, SInt16(b.top - r.top));
    if (r.left < b.left) OffsetRect(&r, SInt16(b.left - r.left), 0);
    if (r.bottom > b.bottom) OffsetRect(&r, 0, SInt16(b.bottom - r.bottom));
    if (r.right > b.right) OffsetRect(&r, SInt16(b.right - r.right), 0);
    return r;
}

// Moves a buffer's contents by the offset, blanking what is uncovered.
void scroll(GrafPtr port, SInt16 dh, SInt16 dv) {
    if (!dh && !dv) return;
    Drawing d(port);
    const Rect b = mainglobals.paintbounds;
    // ScrollRect moves just what lies within the clip, so the clip is opened to the whole bitmap
    // first. The update region is required by the call but not used, since the uncovered strip is
    // already white.
    ClipRect(&b);
    RgnHandle update = NewRgn();
    ScrollRect(&b, dh, dv, update);
    DisposeRgn(update);
}

UInt16 modifiers() { return mainglobals.event.modifiers; }

// Drags the selection (lasso through its mask, rectangle whole).
SInt16 dragselection(Point where, bool lasso) {
    // The starting rectangle stays fixed for the whole drag. Positions are worked out from it and
    // pixels are read from it, because the selection port and mask are not shifted until the
    // button is up.
    const Rect s0 = mainglobals.selrect;
    const bool option = modifiers() & optionKey;
    const bool trail = option && (modifiers() & cmdKey);
    auto place = [&](const Rect& at) {
        if (lasso) copymasked(mainglobals.paintport, s0, at);
        else copyrect(mainglobals.selport, mainglobals.paintport, s0, at);
    };
    // While selinplace is set, the bitmap still holds the selected pixels under the selection. A
    // plain drag lifts them out once, a lasso by clearing just the pixels its mask covers; with
    // option they stay behind as the copy.
    if (mainglobals.selinplace) {
        mainglobals.selinplace = 0;
        if (!option) {
            if (lasso) copyrect(mainglobals.maskworld, mainglobals.paintport, s0, s0, srcBic);
            else erasebuffer(mainglobals.paintport, s0);
        }
    } else if (option) {
        // A floating selection has no pixels in the bitmap yet, so copying it with option means
        // stamping it down where it starts.
        place(s0);
    }
    Rect shown = s0, now = s0;
    Point mouse = where;
    SInt16 axis = 0;
    bool first = true;
    do {
        getmouse(&mouse);
        constrain(where, &mouse, &axis);
        const Rect next = keepinside(s0, SInt16(mouse.h - where.h), SInt16(mouse.v - where.v));
        // In a do loop, continue goes on to the stilldown test, so a resting mouse skips the
        // redrawing without missing the release. The first pass is let through even when the mouse
        // has not moved, so the lifted selection is drawn at least once.
        if (!first && EqualRect(&next, &now)) continue;
        first = false;
        now = next;
        // With option and command the selection is also painted into the bitmap at each new
        // position, which leaves the trail. The copy to scratch below then picks the trail up.
        if (trail) place(now);
        copyrect(mainglobals.paintport, mainglobals.scratchport, mainglobals.paintbounds, mainglobals.paintbounds);
        if (lasso) copymasked(mainglobals.scratchport, s0, now);
        else copyrect(mainglobals.selport, mainglobals.scratchport, s0, now);
        Rect both;
        // Showing the old and new places in one copy repairs the one and draws the other without
        // flicker between them: moving from 10-30 to 15-35 shows 10-35.
        UnionRect(&shown, &now, &both);
        showfrom(mainglobals.scratchport, both);
        shown = now;
    } while (stilldown());
    const SInt16 dh = SInt16(now.left - s0.left), dv = SInt16(now.top - s0.top);
    // Brings the buffer back in line with selrect, since other methods read the selection at its
    // own card position. This has to wait until the loop is done, as the loop reads at s0. A
    // rectangle has no use for the mask, so that is shifted for a lasso alone.
    scroll(mainglobals.selport, dh, dv);
    if (lasso) scroll(mainglobals.maskworld, dh, dv);
    mainglobals.selrect = now;
    redraw();
    showfloating();
    mainglobals.paintchanged = 1;
    return 0;
}

// The selection buffer through the mask over r: the bitmap's pixels there.
void takeselection(const Rect& r) {
    // The whole buffer is blanked, not just r, because blank and bounder scan it from end to end
    // and would otherwise count leftovers of an earlier selection.
    erasebuffer(mainglobals.selport, mainglobals.paintbounds);
    Drawing d(mainglobals.selport);
    CopyMask(bits(mainglobals.paintport), bits(mainglobals.maskworld), bits(mainglobals.selport), &r, &r, &r);
}

// Every non-white pixel of the selection buffer into the mask.
void contentbits() {
    erasebwport(mainglobals.maskworld);
    const BitMap* mask = bits(mainglobals.maskworld);
    const Rect b = mainglobals.paintbounds;
    // Both buffers are indexed from the top left of paintbounds but have different row lengths.
    // Pixel x = 10 is byte 10 here and bit 0x80 >> 2 = 0x20 of byte 1 in the mask.
    const UInt8* p = derefread(mainglobals.selbits);
    const SInt32 row = row8(), maskrow = mask->rowBytes & 0x3FFF;
    PortGuard guard(mainglobals.paintport);
    RGBColor white{65535, 65535, 65535};
    for (SInt32 y = 0; y < b.bottom - b.top; ++y)
        for (SInt32 x = 0; x < b.right - b.left; ++x) {
            RGBColor c;
            Index2Color(p[y * row + x], &c);
            if (c.red != white.red || c.green != white.green || c.blue != white.blue)
                mask->baseAddr[y * maskrow + x / 8] = char(mask->baseAddr[y * maskrow + x / 8] | char(0x80 >> (x % 8)));
        }
}

// Shrinks the selection rectangle to its non-zero pixels. When bounder finds none, selrect stays
// as it was.
void tighten() {
    Rect r;
    const Rect b = mainglobals.paintbounds;
    if (bounder(mainglobals.selbits, &b, 1, &r)) mainglobals.selrect = r;
}

void paste(ScrapRef scrap) {
    if (!paintready()) return;
    mainglobals.paintchanged = 1;
    killtext();
    // The starting value stands for a paste without the lasso comment. PpaintRTgathercom can
    // change it while the picture is drawn, so it must be set before DrawPicture and tested after.
    mainglobals.pastekind = 312;
    Size size = 0;
    // A picture begins with a two-byte size and an eight-byte frame, so anything under 10 bytes
    // has no complete frame to read.
    if (GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size) != noErr || size < 10) return;
    const PicHandle pic(NewHandle(size));
    if (!pic) return;
    HandleGuard owned(pic);
    if (GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &size, deref(pic)) != noErr) return;
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    // Puts the frame's edges in order so that height and width come out positive: top 50 and
    // bottom 10 become 10 and 50, a height of 40.
    Rect normal{std::min(frame.top, frame.bottom), std::min(frame.left, frame.right),
                std::max(frame.top, frame.bottom), std::max(frame.left, frame.right)};
    QDSetPictureBounds(pic, &normal);
    const SInt16 h = SInt16(normal.bottom - normal.top), w = SInt16(normal.right - normal.left);
    // With a rectangle selected, the picture is scaled to fill it and replaces the selection's
    // contents. Its lasso comment plays no part here, and the selection stays a rectangle.
    if (mainglobals.rectsel) {
        const Rect r = mainglobals.selrect;
        erasebuffer(mainglobals.selport, r);
        Drawing d(mainglobals.selport);
        addsearch(1);
        DrawPicture(pic, &r);
        delsearch(1);
    } else {
        // A lasso is committed before its buffer and mask are reused. The picture is then centred
        // at its own size: height 40 in a bitmap from 0 to 100 gives top 50 - 20 = 30. What sticks
        // out is cut from selrect, but drawing still uses the full rectangle, so an oversized
        // picture is cropped and not squeezed.
        killasso();
        const Rect b = mainglobals.paintbounds;
        const SInt16 top = SInt16((b.top + b.bottom) / 2 - h / 2), left = SInt16((b.left + b.right) / 2 - w / 2);
        const Rect at{top, left, SInt16(top + h), SInt16(left + w)};
        Rect r;
        if (!SectRect(&at, &b, &r)) return;
        mainglobals.selrect = r;
        // The whole buffer is blanked: the content mask of a pasted lasso
        // reads all of it.
        erasebuffer(mainglobals.selport, b);
        {
            Drawing d(mainglobals.selport);
            QDProcs procs;
            SetStdCProcs(&procs);
            // The procedures live in a local variable, so the port must be given back its standard
            // ones before this block ends.
            procs.commentProc = PpaintRTgathercom;
            SetPortGrafProcs(mainglobals.selport, &procs);
            DrawPicture(pic, &at);
            SetPortGrafProcs(mainglobals.selport, nullptr);
        }
        if (mainglobals.pastekind == 303) {
            mainglobals.lassosel = 1;
            contentmask();
        } else {
            mainglobals.rectsel = 1;
        }
    }
    // The pasted pixels exist in the selection port alone. Marking them as floating makes a later
    // drag leave the bitmap beneath untouched, and clearbits simply drop them.
    mainglobals.selinplace = 0;
    redraw();
    showfloating();
}

void copyto(ScrapRef scrap, bool clear) {
    if (!paintready() || (!mainglobals.rectsel && !mainglobals.lassosel)) return;
    const Rect r = mainglobals.selrect;
    PicHandle pic;
    {
        Drawing d(mainglobals.scratchport);
        // The clip in force is recorded with the picture, so it is narrowed to the selection first
        // and opened to the whole bitmap again afterwards, because the scratch port is shared with
        // dragging and display.
        ClipRect(&r);
        pic = OpenPicture(&r);
        if (!pic) return;
        if (mainglobals.lassosel) PicComment(commentlasso, 0, Handle());
        // While the picture is open, this copy is recorded and not drawn. The mask is not stored:
        // a lasso's unselected pixels are white in the buffer, and paste works the outline out
        // again from the contents.
        CopyBits(bits(mainglobals.selport), bits(mainglobals.scratchport), &r, &r, srcCopy, RgnHandle{});
        ClosePicture();
        const Rect b = mainglobals.paintbounds;
        ClipRect(&b);
    }
    HandleGuard owned(pic);
    if (clear) {
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        (void)GetCurrentScrap(&scrap);  // the current scrap always answers
    }
    (void)PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(pic), derefread(pic));  // a copy the scrap cannot hold leaves it as it was
}

} // namespace

// Finds the smallest rectangle around the non-zero pixels and returns 1. It returns 0 and leaves
// out alone for a null handle, a buffer too short for the bounds, or blank pixels. The third
// argument is ignored.
SInt16 bounder(Handle pixels, const Rect* bounds, SInt16, Rect* out) {
    if (!pixels) return 0;
    const SInt32 row = ((bounds->right - bounds->left) + 3) & ~3;
    const SInt32 rows = std::max(0, bounds->bottom - bounds->top);
    if (GetHandleSize(pixels) < Size(row) * rows) return 0;
    const UInt8* p = derefread(pixels);
    // The edges are half-open: pixels in rows 3 to 5 give top 3 and bottom 6. The column test sees
    // top and bottom by reference, so it scans just the rows left after trimming.
    SInt32 top = 0, bottom = rows, left = 0, right = row;
    auto rowblank = [&](SInt32 y) { return std::all_of(p + y * row, p + (y + 1) * row, [](UInt8 b) { return !b; }); };
    auto colblank = [&](SInt32 x) {
        for (SInt32 y = top; y < bottom; ++y)
            if (p[y * row + x]) return false;
        return true;
    };
    while (top < bottom && rowblank(top)) ++top;
    // From here on a non-zero pixel is known to exist, which is why the remaining trimming loops
    // need no end test of their own.
    if (top == bottom) return 0;
    while (rowblank(bottom - 1)) --bottom;
    while (colblank(left)) ++left;
    while (colblank(right - 1)) --right;
    *out = Rect{SInt16(bounds->top + top), SInt16(bounds->left + left), SInt16(bounds->top + bottom),
                SInt16(bounds->left + right)};
    return 1;
}

void contentmask() {
    if (!painting()) return;
    erasebwport(mainglobals.maskworld);
    const Rect b = mainglobals.paintbounds;
    const RGBColor black{0, 0, 0};
    PortGuard guard(mainglobals.selport);
    // CalcCMask works inward from the edges: white that can be reached from outside is left out,
    // while white enclosed by other colours is selected with them. A lassoed ring thus keeps its
    // middle.
    CalcCMask(bits(mainglobals.selport), bits(mainglobals.maskworld), &b, &b, &black, PpaintRTmatchproc, 0);
}

SInt16 ptinlasso(Handle parts, Point where) {
    if (!paintintact() || parts != mainglobals.paintspots || !mainglobals.lassosel) return 0;
    // Allows a small miss: the click hits when a selected pixel lies in the 4 by 4 square around
    // it, rows 48 to 51 for v = 50. Cutting the square to the bitmap is needed because maskbit
    // does not check its range.
    Rect r{SInt16(where.v - 2), SInt16(where.h - 2), SInt16(where.v + 2), SInt16(where.h + 2)};
    if (!SectRect(&r, &mainglobals.paintbounds, &r)) return 0;
    const BitMap* mask = bits(mainglobals.maskworld);
    for (SInt16 v = r.top; v < r.bottom; ++v)
        for (SInt16 h = r.left; h < r.right; ++h)
            if (maskbit(mask, v, h)) return 1;
    return 0;
}

// Commits the lasso by copying its pixels through the mask into the bitmap. For a selection still
// in place this rewrites the same pixels. When the session's pixels are no longer whole, the
// selection is dropped without being written.
void killasso() {
    if (!mainglobals.lassosel) return;
    mainglobals.lassosel = 0;
    if (!painting()) return;
    const Rect r = mainglobals.selrect;
    copymasked(mainglobals.paintport, r, r);
    redraw();
}

// The rectangle's counterpart of killasso: it is written whole, so its white pixels cover what lay
// beneath.
void killselect() {
    if (!mainglobals.rectsel) return;
    mainglobals.rectsel = 0;
    if (!painting()) return;
    const Rect r = mainglobals.selrect;
    copyrect(mainglobals.selport, mainglobals.paintport, r, r);
    redraw();
}

void selallbits() {
    if (!paintready()) return;
    mainglobals.paintchanged = 1;
    // Pending text and selections go into the bitmap before it is copied, so that the new
    // selection contains them.
    killtext();
    killasso();
    killselect();
    mainglobals.selrect = mainglobals.paintbounds;
    copyrect(mainglobals.paintport, mainglobals.selport, mainglobals.paintbounds, mainglobals.paintbounds);
    mainglobals.selinplace = 1;
    mainglobals.rectsel = 1;
    redraw();
}

void clearbits() {
    if (!paintready()) return;
    mainglobals.paintchanged = 1;
    const Rect r = mainglobals.selrect;
    // A selection in place has to be erased from the bitmap, after being committed to end it; r is
    // saved beforehand for that. A floating one was never written there, so clearing the flags
    // below is enough to discard it.
    if (mainglobals.selinplace) {
        if (mainglobals.rectsel) {
            killselect();
            addsearch(1);
            erasebuffer(mainglobals.paintport, r);
            delsearch(1);
        } else if (mainglobals.lassosel) {
            killasso();
            copyrect(mainglobals.maskworld, mainglobals.paintport, r, r, srcBic);
        }
    }
    mainglobals.rectsel = mainglobals.lassosel = 0;
    redraw();
}

void copybits() {
    // A placeholder: copyto fetches the current scrap itself after clearing, since clearing makes
    // an earlier reference stale.
    ScrapRef scrap = 0;
    copyto(scrap, true);
}

// Adds the picture to the scrap the caller supplies, without clearing it or turning to the current
// scrap.
void servicescopybits(ScrapRef scrap) { copyto(scrap, false); }

void pastebits() {
    ScrapRef scrap = 0;
    if (GetCurrentScrap(&scrap) != noErr) return;
    paste(scrap);
}

void servicespastebits(ScrapRef scrap) { paste(scrap); }

SInt16 dolasso(Handle parts, Point where) {
    if (SInt16 status = endchangedpaint()) return status;
    if (ptinlasso(parts, where)) return dragselection(where, true);
    // A press outside the lasso starts a new one. Anything but 0 from firstbits, such as -992 for
    // a newly made bitmap, is handed back and no outline is drawn.
    if (SInt16 status = firstbits(parts, where)) return status;
    if (!painting()) return 0;
    mainglobals.paintchanged = 1;
    const Rect b = mainglobals.paintbounds;
    // The outline, drawn on the window as it is made.
    std::vector<Point> outline{where};
    Point mouse = where;
    if (GrafPtr window = windowport()) {
        PortGuard guard(window);
        PenNormal();
        // The window's clip is saved because the outline is confined to the bitmap while it is
        // drawn, and is put back once the button is up.
        RgnHandle clip = NewRgn();
        GetClip(clip);
        ClipRect(&b);
        MoveTo(where.h, where.v);
        while (stilldown()) {
            getmouse(&mouse);
            // A resting mouse adds no repeated points to the outline.
            if (mouse.h == outline.back().h && mouse.v == outline.back().v) continue;
            LineTo(mouse.h, mouse.v);
            outline.push_back(mouse);
        }
        LineTo(where.h, where.v);
        SetClip(clip);
        DisposeRgn(clip);
    }
    PolyHandle poly;
    Rect r;
    {
        Drawing d(mainglobals.maskworld);
        // Between OpenPoly and ClosePoly the lines are recorded and not drawn, so the mask is
        // untouched until PaintPoly.
        poly = OpenPoly();
        MoveTo(where.h, where.v);
        for (const Point& p : outline) LineTo(p.h, p.v);
        LineTo(where.h, where.v);
        ClosePoly();
        if (!poly) return 0;
        Rect frame;
        // A polygon record starts with a two-byte size followed by its bounding rectangle, hence
        // the offset of 2.
        std::memcpy(&frame, derefread(poly) + 2, sizeof frame);
        // The frame's pen covers the pixels right of and below the last points.
        frame.right = SInt16(frame.right + 1);
        frame.bottom = SInt16(frame.bottom + 1);
        if (!SectRect(&frame, &b, &r)) {
            KillPoly(poly);
            redraw();
            return 0;
        }
        EraseRect(&b);
        PaintPoly(poly);
        // PaintPoly fills the inside; framing adds the pixels under the outline itself, which the
        // widened frame above makes room for.
        FramePoly(poly);
        KillPoly(poly);
    }
    mainglobals.selrect = r;
    takeselection(r);
    // Lassoing blank paper selects nothing: lassosel is not set on this path.
    if (blank(mainglobals.selbits)) {
        redraw();
        return 0;
    }
    if (modifiers() & optionKey) {
        // The whole lassoed area, as drawn.
    } else if (modifiers() & cmdKey) {
        // Command takes just the non-white pixels, while the plain lasso below also keeps the
        // white they enclose.
        contentbits();
        tighten();
    } else {
        contentmask();
        tighten();
    }
    mainglobals.selinplace = 1;
    mainglobals.lassosel = 1;
    redraw();
    return 0;
}

SInt16 doselect(Handle parts, Point where) {
    if (SInt16 status = endchangedpaint()) return status;
    // A press inside the current rectangle drags it. This comes before firstbits, which is left
    // for presses that start a new selection.
    if (painting() && parts == mainglobals.paintspots && mainglobals.rectsel &&
        PtInRect(where, &mainglobals.selrect))
        return dragselection(where, false);
    if (SInt16 status = firstbits(parts, where)) return status;
    if (!painting()) return 0;
    mainglobals.paintchanged = 1;
    const Rect b = mainglobals.paintbounds;
    Rect r{}, last{};
    bool drawn = false;
    Point mouse = where;
    GrafPtr window = windowport();
    do {
        getmouse(&mouse);
        Pt2Rect(where, mouse, &r);
        shiftrect(&r, where, mouse);
        if (!SectRect(&r, &b, &r)) r = Rect{};
        if (window) {
            PortGuard guard(window);
            PenNormal();
            PenMode(patXor);
            // Drawing a frame twice in patXor restores what was beneath, provided the pattern is
            // the same. The old frame must therefore be removed before nextants changes antspat.
            if (drawn) {
                PenPat(&mainglobals.antspat);
                FrameRect(&last);
            }
            nextants();
            PenPat(&mainglobals.antspat);
            FrameRect(&r);
            PenNormal();
            drawn = true;
            last = r;
        }
        // Waits two ticks, about a thirtieth of a second, to pace the moving pattern, but not once
        // the button is up.
        if (stilldown()) Delay(2, nullptr);
    } while (stilldown());
    if (drawn && window) {
        PortGuard guard(window);
        PenMode(patXor);
        PenPat(&mainglobals.antspat);
        FrameRect(&last);
        PenNormal();
    }
    // A click without a drag, or one that misses the bitmap, ends with no selection.
    if (EmptyRect(&r)) return 0;
    mainglobals.selrect = r;
    {
        Drawing d(mainglobals.maskworld);
        EraseRect(&b);
        // takeselection copies through the mask, so the mask is filled over the rectangle to let
        // its pixels through.
        PaintRect(&r);
    }
    takeselection(r);
    const bool option = modifiers() & optionKey, command = modifiers() & cmdKey;
    // A blank area is refused just with option or command, which need contents to shrink to. A
    // plain rectangle may be empty white and can still be dragged to cover something.
    if ((option || command) && blank(mainglobals.selbits)) {
        redraw();
        return 0;
    }
    // Option turns the rectangle into a lasso around its contents, while command below keeps a
    // rectangle and merely shrinks it to them.
    if (option) {
        contentmask();
        tighten();
        mainglobals.selinplace = 1;
        mainglobals.lassosel = 1;
        redraw();
        return 0;
    }
    if (command) tighten();
    mainglobals.selinplace = 1;
    mainglobals.rectsel = 1;
    redraw();
    return 0;
}
