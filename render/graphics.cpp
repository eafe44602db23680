/*
 * Draws one graphic part into the current port. The closed shapes hand shapegraphic two callbacks,
 * one to fill and one to frame, and it runs them in a common order after fillsetup and framesetup
 * have prepared the pen. Text graphics follow that order by hand, because their text comes last.
 * Bitmaps copy pixels instead, through a world when they are in colour. The bitmap under paint is
 * drawn by drawbmap from the paint session's fields in mainglobals, once ispaintedpart has matched
 * them with the part list.
 */
#include "render/graphics.h"

#include "platform/appearance.h"
#include "platform/quickdraw/modes.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/pens.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "render/fields.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The scheme the shape graphics share: fill, picture, frame, grey outline.
void shapegraphic(spot& s, SInt16 mode, SInt16 depth, const std::function<void(bool framed)>& fill,
                  const std::function<void()>& frame) {
    // A fill or a frame already makes the part visible, so either one sets mode to outlinenone,
    // and the grey outline is left for parts with neither. The picture lies over the fill and
    // under the frame.
    bool framed = spotframed(s);
    if (spotfilled(s)) {
        fillsetup(s, depth);
        fill(framed);
        mode = outlinenone;
    }
    DrawPictureInfo(&s);
    if (framed) {
        framesetup(s, depth);
        frame();
        mode = outlinenone;
    }
    if (outlines(mode, classgraphic)) {
        PenPat(&mainglobals.graypat);
        frame();
    }
}

// The area left inside a frame. Filling only this keeps fill and frame from overlapping, which
// would show with an ink that combines with what is beneath. A pen of 6 in a width of 10 leaves
// nothing, so the fills test for an empty result.
Rect insetbypen(const spot& s, Rect r) {
    InsetRect(&r, spotpenwidth(s), spotpenheight(s));
    return r;
}

// Bytes per row of a bitmap graphic's pixels.
SInt16 bitmaprow(const spot& s, bool colour) {
    // A width of 10 gives 12 bytes in colour and 2 in black and white. This must equal rowbytesfor
    // in render/geometry.cpp, which lays out the buffer when a bitmap is resized.
    int width = s.rect.right - s.rect.left;
    return SInt16(colour ? (width + 3) / 4 * 4 : (width + 15) / 16 * 2);
}

} // namespace

void fillsetup(const spot& s, SInt16 depth) {
    // A theme brush other than 0 takes the place of the part's ink, pattern and colours
    // altogether.
    if (UInt8 brush = spotbyte(s, spotfield::themefill)) {
        SetThemePen(brush, depth, true);
        return;
    }
    penmode(spotink(s));
    Pattern p = spotfillpat(s);
    PenPat(&p);
    partfillcolors(s);
}

void framesetup(const spot& s, SInt16 depth) {
    if (UInt8 brush = spotbyte(s, spotfield::themepen)) {
        SetThemePen(brush, depth, true);
        // The theme brush brings no pen size, so the part's own is set here.
        PenSize(spotpenwidth(s), spotpenheight(s));
        return;
    }
    penmode(spotink(s));
    partframepen(s);
}

void LowDrawRectGrc(spot* part, SInt16 mode) {
    spot& s = *part;
    shapegraphic(
        s, mode, 32,
        [&](bool framed) {
            Rect r = framed ? insetbypen(s, s.rect) : s.rect;
            if (!EmptyRect(&r)) PaintRect(&r);
        },
        [&] { FrameRect(&s.rect); });
}

void LowDrawRoundRectGrc(spot* part, SInt16 mode) {
    spot& s = *part;
    SInt16 ow = spotovalwidth(s), oh = spotovalheight(s);
    shapegraphic(
        s, mode, 32,
        [&](bool framed) {
            if (!framed) {
                PaintRoundRect(&s.rect, ow, oh);
                return;
            }
            Rect r = insetbypen(s, s.rect);
            if (EmptyRect(&r)) return;
            // The inner corners shrink by the pen on both sides, so the fill follows the inside of
            // the frame: a corner width of 16 with a pen of 3 becomes 10. When both reach 0 the
            // inside has square corners.
            SInt16 w = SInt16(std::max(0, ow - 2 * spotpenwidth(s))), h = SInt16(std::max(0, oh - 2 * spotpenheight(s)));
            if (w == 0 && h == 0)
                PaintRect(&r);
            else
                PaintRoundRect(&r, w, h);
        },
        [&] { FrameRoundRect(&s.rect, ow, oh); });
}

void LowDrawLineGrc(spot* part, SInt16 mode) {
    spot& s = *part;
    Point a = spotlinestart(s), b = spotlineend(s);
    auto line = [&] {
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
    };
    // A line has no fill and no picture.
    if (spotframed(s)) {
        framesetup(s, 32);
        line();
        mode = outlinenone;
    }
    if (outlines(mode, classgraphic)) {
        PenPat(&mainglobals.graypat);
        line();
    }
}

void LowDrawOvalGrc(spot* part, SInt16 mode, SInt16 depth) {
    spot& s = *part;
    shapegraphic(
        s, mode, depth,
        [&](bool framed) {
            Rect r = framed ? insetbypen(s, s.rect) : s.rect;
            if (!EmptyRect(&r)) PaintOval(&r);
        },
        [&] { FrameOval(&s.rect); });
}

void LowDrawPolygonGrc(spot* part, SInt16 mode, SInt16 depth) {
    spot& s = *part;
    // Without a vertex nothing is drawn, not even the part's picture. The test must come before
    // the callbacks, which hand the contents to QuickDraw as a polygon. The fill covers the whole
    // polygon, framed or not, and the frame is laid over its edge.
    if (!haspolygon(s)) return;
    shapegraphic(
        s, mode, depth, [&](bool) { PaintPoly(PolyHandle(s.contents)); }, [&] { FramePoly(PolyHandle(s.contents)); });
}

void LowDrawArcGrc(spot* part, SInt16 mode, SInt16 depth) {
    spot& s = *part;
    // The wedge is cut from the full oval, while the part's rectangle only bounds the wedge.
    // Insetting the oval for the fill leaves the two angles unchanged.
    Rect oval = spotoval(s);
    SInt16 start = spotstartangle(s), arc = spotarcangle(s);
    shapegraphic(
        s, mode, depth,
        [&](bool framed) {
            Rect r = framed ? insetbypen(s, oval) : oval;
            if (!EmptyRect(&r)) PaintArc(&r, start, arc);
        },
        [&] { FrameArc(&oval, start, arc); });
}

void LowDrawTextGrc(spot* part, SInt16 mode, SInt16 depth) {
    spot& s = *part;
    // Unlike the other shapes, the fill covers the whole rectangle even under a frame, which is
    // then drawn on top.
    if (spotfilled(s)) {
        fillsetup(s, depth);
        PaintRect(&s.rect);
        mode = outlinenone;
    }
    PenNormal();
    restcolor();
    DrawPictureInfo(&s);
    Rect textrect = s.rect;
    if (spotframed(s)) {
        framesetup(s, depth);
        FrameRect(&s.rect);
        // The text is laid out inside the frame, so a thicker pen leaves a narrower column to wrap
        // in.
        textrect = insetbypen(s, s.rect);
        PenNormal();
    } else {
        if (outlines(mode, classgraphic)) {
            Rect outline = s.rect;
            InsetRect(&outline, -1, -1);
            PenPat(&mainglobals.graypat);
            FrameRect(&outline);
        }
        PenNormal();
    }
    restcolor();
    parttextcolors(s);
    // The text draws over the fill without erasing it.
    layoutparttext(s, textrect, textrect, !(s.flags & spotdontwrap), true);
}

OSErr LowDrawPaintGrc(spot* part) {
    spot& s = *part;
    const Rect r = s.rect;
    // An empty rectangle counts as drawn. A buffer too small for the rectangle is refused with
    // paramErr before a pixel is read.
    if (EmptyRect(&r)) return noErr;
    bool colour = spotcolorflag(s) != 0;
    SInt16 row = bitmaprow(s, colour);
    Size height = r.bottom - r.top, width = r.right - r.left;
    if (!s.contents || GetHandleSize(s.contents) < Size(row) * height) return paramErr;
    SInt16 ink = spotink(s);
    GrafPtr port = GetQDPort();
    const BitMap* dest = GetPortBitMapForCopyBits(port);
    // The maps and the world below keep raw pointers into this handle, so the lock lasts until the
    // function returns.
    HandleLock lock(s.contents);
    const UInt8* pixels = deref(s.contents);

    if (colour && !mainglobals.colorworld) {
        // Dark entries of the card's table become black one-bit pixels.
        Handle table = offscreenclut();
        std::vector<bool> dark(256);
        for (int i = 0; i < 256; ++i) {
            RGBColor c;
            // The table may hold fewer than 256 entries, so the size is checked for each index,
            // and missing ones come from clutcolor.
            if (table && GetHandleSize(table) >= colorTableHeaderSize + (i + 1) * Size(sizeof(ColorSpec)))
                c = derefas<ColorTable>(table)->ctTable[i].rgb;
            else
                c = clutcolor(i);
            // The sum of squares can exceed 32 bits, hence the double. A grey of 32767 gives
            // 3221028867 and turns black; one of 32768 gives 3221225472 and stays white.
            double d = double(c.red) * c.red + double(c.green) * c.green + double(c.blue) * c.blue;
            dark[size_t(i)] = d < 3221127000.0;
        }
        SInt16 onerow = SInt16((width + 15) / 16 * 2);
        std::vector<UInt8> bits(size_t(onerow) * size_t(height));
        // The buffer starts as zeros, which are white, so only dark pixels are set, highest bit
        // first: x 10 sets 0x20 in byte 1 of its row.
        for (Size y = 0; y < height; ++y)
            for (Size x = 0; x < width; ++x)
                if (dark[pixels[y * row + x]]) bits[size_t(y * onerow + x / 8)] |= UInt8(0x80 >> (x % 8));
        BitMap map{Ptr(bits.data()), onerow, r};
        penmode(ink);
        // An ink of -1 is not a QuickDraw transfer mode, so srcCopy is used for it.
        CopyBits(&map, dest, &r, &r, ink == -1 ? SInt16(srcCopy) : ink, RgnHandle{});
        return noErr;
    }

    GWorldPtr world = nullptr;
    CTabHandle table = colour ? CTabHandle(mainglobals.curclut) : CTabHandle{};
    // One-bit rows are whole 16-bit words, which plain bit maps take.
    BitMap onebit{Ptr(deref(s.contents)), row, r};
    // Eight-bit pixels need a world to carry their colour table. If it cannot be made, the status
    // goes back before anything is drawn.
    if (colour)
        if (OSErr err = NewGWorldFromPtr(&world, 8, &r, table, {}, 0, Ptr(deref(s.contents)), row)) return err;
    PenNormal();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    const BitMap* source = colour ? GetPortBitMapForCopyBits(world) : &onebit;
    if (ink == -1) {
        // White is transparent: clear what paint poured in from the edges
        // cannot reach, then lay the pixels over it.
        SInt16 maskrow = SInt16((width + 15) / 16 * 2);
        std::vector<UInt8> mask(size_t(maskrow) * size_t(height));
        BitMap maskmap{Ptr(mask.data()), maskrow, r};
        const RGBColor seed{65535, 65535, 65535};
        // CalcMask counts the width in 16-bit words, hence half of maskrow, while CalcCMask takes
        // the sizes from its maps.
        if (colour)
            CalcCMask(source, &maskmap, &r, &r, &seed, PdrawRTmatchproc, 0);
        else
            CalcMask(pixels, mask.data(), row, maskrow, SInt16(height), SInt16(maskrow / 2));
        // srcBic whitens the destination under the mask, then srcOr adds the pixels. White
        // enclosed by the drawing is in the mask and stays white, while white open to the edge
        // lets the background show.
        CopyBits(&maskmap, dest, &r, &r, srcBic, RgnHandle{});
        CopyBits(source, dest, &r, &r, srcOr, RgnHandle{});
    } else {
        CopyBits(source, dest, &r, &r, ink, RgnHandle{});
    }
    if (world) DisposeGWorld(world);
    if (bgShouldBeGrayed(&s)) GrayOutBox(&r);
    return noErr;
}

bool ispaintedpart(Handle list, Size index) {
    // The index is checked before getspot reads the record. The pixel handle is compared last, as
    // it tells whether the part now at that index is still the painted one.
    return mainglobals.paintidx >= 0 && list == mainglobals.paintspots && index == mainglobals.paintidx &&
           index < spotcount(list) && getspot(list, index).contents == mainglobals.paintbits;
}

void drawbmap() {
    if (!ispaintedpart(mainglobals.paintspots, mainglobals.paintidx)) return;
    spot s = getspot(mainglobals.paintspots, mainglobals.paintidx);
    GrafPtr port = GetQDPort();
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(port, vis);
    // While capturing, the visible region does not matter, so the bitmap is drawn even when it
    // lies outside it.
    bool shows = mainglobals.capturing || RectInRgn(&s.rect, vis);
    DisposeRgn(vis);
    if (!shows) return;
    DrawStateGuard state;
    PenNormal();
    PenPat(&mainglobals.graypat);
    Rect frame = s.rect;
    // The frame lies one pixel outside the bitmap, so the pixels copied later do not cover it.
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    PenNormal();
    // The session's pixels are read as eight bits deep whatever the part's colour flag says; the
    // flag only chooses the table.
    SInt16 row = bitmaprow(s, true);
    if (!s.contents || GetHandleSize(s.contents) < Size(row) * (s.rect.bottom - s.rect.top)) return;
    HandleLock lock(s.contents);
    CTabHandle table = spotcolorflag(s) ? CTabHandle(offscreenclut()) : CTabHandle{};
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, 8, &s.rect, table, {}, 0, Ptr(deref(s.contents)), row))
        return;
    restcolor();
    // While being painted the bitmap is shown opaque, without regard to its ink.
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &s.rect, &s.rect, srcCopy,
             RgnHandle{});
    DisposeGWorld(world);
}
