// Pictures to parts: the picture is played through drawing procedures that
// record each operation as a graphic part instead of drawing it. Picture
// comments rebuild groups, multi-line text blocks, banded bit images and
// polygons.
#include "clipboard/gather.h"

#include "card/objectids.h"
#include "card/scrollbars.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "render/geometry.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/partlists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An inside-out rectangle: top and left start at the largest 16-bit value, bottom and right at the
// smallest, so the first addrect replaces all four edges. isempty recognises a union that nothing
// was added to by comparing with it.
constexpr Rect emptystart{32767, 32767, -32768, -32768};
// Shapes, regions, lines and text drawn in this pen mode are dropped; bit images do not test it.
constexpr SInt16 ignoredpenmode = 23;
constexpr Size cluttablesize = 2064;
// A polygon record keeps its own size in a signed 16-bit word at its start, so a larger one cannot
// be described.
constexpr Size maxpolygon = 32767;

// The gathering state of one getlayer call.
struct gathering {
    // The parts gathered so far, in drawing order; getlayer hands this list to its caller.
    Handle list;
    // The depth of open group comments: 140 adds one and 141 takes one off. The outermost pair
    // alone makes a part.
    SInt16 groupon = 0;
    Rect grouprect = emptystart;
    PicHandle groupic;
    // Set between comments 142 and 143, while image bands collect in bitshand instead of becoming
    // parts.
    SInt16 bitson = 0;
    Rect bitsrect = emptystart;
    Handle bitshand;
    SInt16 lastmode = 0;
    UInt8 lastcolor = 0;
    // Set between comments 150 and 151, while pieces of text collect in one block.
    SInt16 texton = 0;
    Rect textrect = emptystart;
    Handle texthand;
    // A 16-bit run count followed by the 20-byte runs; the text itself waits in texthand until
    // comment 151 joins the two.
    Handle textstyle;
    UInt8 textjust = 0;
    // Set between comments 160 and 161, while QuickDraw records the lines drawn into a polygon.
    SInt16 polyon = 0;
    // Set by comment 164 and cleared by 163. In between, lines and regions leave the open polygon
    // and its pen and fill settings alone.
    SInt16 roundon = 0;
    PolyHandle polyhand;
    SInt16 polymode = 0;
    UInt8 polyshowpen = 0, polyshowfill = 0;
    UInt8 polypenfore = 255, polypenback = 0, polyfillfore = 255, polyfillback = 0;
    Pattern polypenpat{}, polyfillpat{};
    SInt16 polywidth = 1, polyheight = 1;
    Rect pictrect{};
    // Once set it stays set for the rest of the call: appendpart takes no more parts, and whoever
    // built a part must free what it holds.
    SInt16 memerror = 0;
};
// QuickDraw's drawing procedures get no context argument, so they share their state here. getlayer
// resets it on entry and on exit, which means its calls may follow one another but must not nest.
gathering g;

GrafPortRecord& port() { return *GetPortRecord(GetQDPort()); }

bool isempty(const Rect& r) { return r.top == emptystart.top && r.left == emptystart.left &&
                                     r.bottom == emptystart.bottom && r.right == emptystart.right; }

void addrect(Rect* to, const Rect& r) {
    to->top = std::min(to->top, r.top);
    to->left = std::min(to->left, r.left);
    to->bottom = std::max(to->bottom, r.bottom);
    to->right = std::max(to->right, r.right);
}

// A colour without an index from 0 to 255 falls back to 255, the entry cleanclut makes black;
// backindex falls back to 0, its white.
UInt8 foreindex() {
    const RGBColor c = port().rgbFgColor;
    const SInt32 i = Color2Index(&c);
    return i >= 0 && i < 256 ? UInt8(i) : UInt8(255);
}
UInt8 backindex() {
    const RGBColor c = port().rgbBkColor;
    const SInt32 i = Color2Index(&c);
    return i >= 0 && i < 256 ? UInt8(i) : UInt8(0);
}

Pattern solid(UInt8 byte) {
    Pattern p;
    std::memset(&p, byte, sizeof p);
    return p;
}

// Appends a part with a new ID; memerror when the list cannot grow.
void appendpart(spot part) {
    // A refusal shows in memerror alone. The caller then still owns the part's contents; after a
    // success they belong to the list.
    if (g.memerror) return;
    part.id = uniqueid(g.list, 0);
    const Size n = entrycount<spot>(g.list);
    if (nomemory(spotsize)) {
        g.memerror = 1;
        return;
    }
    SetHandleSize(g.list, (n + 1) * spotsize);
    // SetHandleSize returns no error itself, so MemError and the real size are both checked before
    // an entry is written past the old end.
    if (MemError() != noErr || GetHandleSize(g.list) != (n + 1) * spotsize) {
        g.memerror = 1;
        return;
    }
    storeentry(g.list, n, part);
}

spot newpart(UInt16 style) {
    spot part;
    defaultspot(&part);
    part.style = style;
    part.cls = classgraphic;
    part.flags |= spotautodim;
    return part;
}

// Writes the pen fields and leaves the fill fields alone, so gathershape can add a frame to a part
// that is already filled.
void setframe(spot& part) {
    storerec(part.penpat, gatherpat(kQDGrafVerbFrame, Pattern{}));
    setspotbyte(part, spotfield::penfore, foreindex());
    setspotbyte(part, spotfield::penback, backindex());
    part.pen[0] = port().pnSize.h;
    part.pen[1] = port().pnSize.v;
    setspotbyte(part, spotfield::showpen, 1);
}

// Turns showpen off; setframe turns it on again if a matching frame follows.
void setfill(spot& part, GrafVerb verb) {
    storerec(part.fillpat, gatherpat(verb, spotfillpat(part)));
    setspotbyte(part, spotfield::fillfore, foreindex());
    setspotbyte(part, spotfield::fillback, backindex());
    setspotbyte(part, spotfield::showfill, 1);
    setspotbyte(part, spotfield::showpen, 0);
}

// The shapes: a frame of the same geometry as the last part, a filled one,
// completes it; anything else is a new part.
template <class Same, class Fill>
void gathershape(UInt16 style, GrafVerb verb, const Rect& bounds, Same same, Fill fill) {
    // Painting a rectangle and then framing the same one gives a single part with fill and pen.
    // Just the last part in the list is looked at, so something gathered in between makes the
    // frame a part of its own, and so does framing first and filling afterwards.
    if (verb == kQDGrafVerbFrame) {
        const Size n = entrycount<spot>(g.list);
        if (n > 0) {
            spot last = loadentry<spot>(g.list, n - 1);
            // A part that already has a frame is not given another; a second frame becomes a new
            // part.
            if (last.style == style && !spotframed(last) && same(last)) {
                setframe(last);
                storeentry(g.list, n - 1, last);
                return;
            }
        }
    }
    spot part;
    // Shapes start from zeros instead of the defaults newpart uses, so every field not set below
    // stays 0.
    std::memset(&part, 0, sizeof part);
    part.style = style;
    part.cls = classgraphic;
    part.select = 1;
    part.flags = spotvisible;
    part.rect = bounds;
    if (verb == kQDGrafVerbFrame)
        setframe(part);
    else
        setfill(part, verb);
    // A merged frame returns before this line, so the part keeps the mode of its fill.
    part.pen[2] = gathermode(verb, port().pnMode);
    fill(part);
    appendpart(part);
    // The fill callback may have allocated contents, as the polygon's does; with the part refused,
    // nothing else would free them.
    if (g.memerror && Handle(part.contents)) DisposeHandle(part.contents);
}

// Inside a group the operation is recorded into the group's picture.
bool ingroup(const Rect& bounds) {
    if (g.groupon <= 0) return false;
    // The union is kept here because the group's part takes its rectangle from it at comment 141.
    // A true result tells the caller to pass the operation to the standard procedure, which
    // records it.
    addrect(&g.grouprect, bounds);
    return true;
}

// Allows for the pen when a frame is added to a group's bounds: a right edge of 50 with a pen 3
// wide becomes 53. Other verbs keep the rectangle.
Rect framedbounds(Rect r, GrafVerb verb) {
    if (verb == kQDGrafVerbFrame) {
        r.right = SInt16(r.right + port().pnSize.h);
        r.bottom = SInt16(r.bottom + port().pnSize.v);
    }
    return r;
}

spot textpart(const Rect& rect) {
    spot part = newpart(styletextgraphic);
    part.flags |= 0x100000;
    part.rect = rect;
    setspotbyte(part, spotfield::showpen, 0);
    setspotbyte(part, spotfield::showfill, 0);
    part.pen[2] = 0;
    return part;
}

// The 14-byte tail of a text part's contents.
void texttail(Handle contents, SInt16 alignment) {
    // Five 16-bit values in native byte order fill bytes 0 to 9: alignment, line height, font,
    // size and style. The last four bytes stay zero.
    UInt8 tail[14]{};
    const SInt16 lineheight = -1;
    SInt16 font = 0;
    // The handle must be large enough for the whole record before it is read; otherwise the font
    // stays 0.
    if (mainglobals.stat && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)))
        font = loadrec<statrec>(derefread(mainglobals.stat)).word[statButtonFont];
    const SInt16 size = 12, style = 0;
    std::memcpy(tail, &alignment, 2);
    std::memcpy(tail + 2, &lineheight, 2);
    std::memcpy(tail + 4, &font, 2);
    std::memcpy(tail + 6, &size, 2);
    std::memcpy(tail + 8, &style, 2);
    putail(contents, tail, sizeof tail);
}

// A 20-byte style run of the current port's text.
struct stylerun {
    // The byte offset of the run's first character in the text of the whole block.
    SInt32 start;
    SInt16 height;
    SInt16 ascent;
    SInt16 font;
    UInt8 face;
    UInt8 pad;
    SInt16 size;
    RGBColor color;
};
// Runs are copied into the contents as raw bytes, so changed padding would shift all that follows:
// 4 + 2 + 2 + 2 + 1 + 1 + 2 + 6 = 20.
static_assert(sizeof(stylerun) == 20);

// False for a null handle or when memory is short; true means the handle has exactly the new size.
bool grow(Handle h, Size more) {
    if (!h || nomemory(more)) return false;
    const Size old = GetHandleSize(h);
    SetHandleSize(h, old + more);
    return MemError() == noErr && GetHandleSize(h) == old + more;
}

bool append(Handle h, const void* bytes, Size count) {
    const Size old = GetHandleSize(h);
    if (!grow(h, count)) return false;
    // The address is taken after the growth because resizing can move the block. For the same
    // reason bytes must not point into h.
    if (count > 0) std::memcpy(deref(h) + old, bytes, std::size_t(count));
    return true;
}

// Clearing the reference makes a second call harmless, so a block comment and the end of getlayer
// can both free the same field.
void freehandle(Handle& h) {
    if (h) DisposeHandle(h);
    h = Handle();
}

// Pixels copied under an 8-bit source's own table keep its indexes, but the
// cleaned clipboard table holds white at 0 and black at 255 whatever the
// source had there: pixels of those two entries are given the index of their
// colour in the table in force, so that a source's black at 0 stays black.
void fixends(CTabHandle source, UInt8* pixels, Size size) {
    UInt8 map[2] = {0, 255};
    bool change = false;
    for (int k = 0; k < 2; ++k) {
        // The offset of the entry's colour record in the table. A table too short to hold it
        // leaves that index mapped to itself.
        const Size at = colorTableHeaderSize + Size(map[k]) * Size(sizeof(ColorSpec));
        if (!source || GetHandleSize(source) < at + Size(sizeof(ColorSpec))) continue;
        const RGBColor c = loadrec<ColorSpec>(derefread(source) + at).rgb;
        const SInt32 index = Color2Index(&c);
        // With black at 0 and white at 255 in the source, the cleaned table gives 255 for the
        // first and 0 for the second, so the map becomes {255, 0}.
        if (index >= 0 && index < 256 && index != map[k]) map[k] = UInt8(index), change = true;
    }
    if (!change) return;
    for (Size i = 0; i < size; ++i) {
        // Each pixel is tested once on its old value. Two separate passes would turn a 0 into 255
        // and then straight back when the two ends are swapped.
        if (pixels[i] == 0)
            pixels[i] = map[0];
        else if (pixels[i] == 255)
            pixels[i] = map[1];
    }
}

// With pasting picture data on, an image becomes a rectangle showing it as
// its picture: the source recorded unscaled into a picture of its own.
void gatherpicture(const BitMap* source, const Rect& srcRect, const Rect& dst) {
    spot part = newpart(stylerect);
    part.rect = dst;
    storerec(part.fillpat, mainglobals.graypat);
    part.pen[2] = g.lastmode;
    // The picture gets the source's own size with its top left at 0, 0, while part.rect keeps the
    // destination. A 100 by 50 source drawn into 200 by 100 is therefore recorded at 100 by 50.
    Rect frame = srcRect;
    OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
    // Counted in 64 bits: 32767 by 32767 pixels times the 8 bytes asked for below is over 8
    // billion. The world itself takes 4 bytes a pixel.
    const std::int64_t pixels = std::int64_t(frame.right) * frame.bottom;
    if (New_PictInfoHandle(&part) && frame.right > 0 && frame.bottom > 0) {
        GWorldPtr world = nullptr;
        if (!nomemory(8 * pixels) && NewGWorld(&world, 32, &frame, CTabHandle{}, GDHandle{}, 0) == noErr && world) {
            PicHandle picture;
            {
                PortGuard guard(world);
                StdBits(source, &srcRect, &frame, srcCopy, RgnHandle());
                const BitMap* bits = GetPortBitMapForCopyBits(world);
                picture = OpenPicture(&frame);
                // Copies the world onto itself while the picture is open. The pixels do not
                // change, but the operation is recorded, and that puts the image into the picture.
                CopyBits(bits, bits, &frame, &frame, srcCopy, RgnHandle());
                ClosePicture();
            }
            DisposeGWorld(world);
            if (picture) SetPictInfoHandle(&part, Handle(picture), 1);
        } else {
            g.memerror = 1;
        }
    }
    // A part without a picture is still offered to the list, for instance when the source
    // rectangle is empty.
    appendpart(part);
    if (g.memerror) {
        // The part was not taken: free what it holds.
        Handle single = NewHandle(0);
        if (single && PtrAndHand(&part, single, spotsize) == noErr)
            (void)dumpspot(single);
        else if (single)
            DisposeHandle(single);
    }
}

} // namespace

// Maps a drawing verb and pen mode to the mode stored in the part. Inverting gives 2 and erasing
// 0, whatever the pen mode is; the other verbs go by the pen mode.
SInt16 gathermode(GrafVerb verb, SInt16 penmode) {
    if (verb == kQDGrafVerbInvert) return 2;
    if (verb == kQDGrafVerbErase || verb > kQDGrafVerbFill) return 0;
    // The pattern modes 8 to 15 become the matching source modes 0 to 7: patXor, 10, becomes
    // srcXor, 2, the same value an invert gets.
    if (penmode >= 8 && penmode <= 15) return SInt16(penmode - 8);
    if (penmode == 36) return 0;
    // By now this passes 0 to 7 and 32 to 39 except 36; a mode outside these ranges falls through
    // to 0.
    if ((penmode >= 0 && penmode <= 15) || (penmode >= 32 && penmode <= 39)) return penmode;
    return 0;
}

// Frame and paint use the port's pen pattern and fill its fill pattern. An erase is stored as a
// pattern with all bits clear, an invert as one with all bits set, and an unknown verb gets back
// the pattern passed in.
Pattern gatherpat(GrafVerb verb, Pattern pattern) {
    switch (verb) {
    case kQDGrafVerbFrame:
    case kQDGrafVerbPaint: return port().pnPat;
    case kQDGrafVerbErase: return solid(0);
    case kQDGrafVerbInvert: return solid(0xFF);
    case kQDGrafVerbFill: return port().fillPat;
    default: return pattern;
    }
}

// Turns a backward arc into the same arc drawn forward, with the start in 0 to 359 and the sweep
// in 0 to 360. Start 45 with sweep -90 becomes start -45 with sweep 90, then start 315.
void normalisearc(SInt16* start, SInt16* arc) {
    // Worked out in 32 bits because negating -32768 does not fit in 16.
    SInt32 s = *start, a = *arc;
    if (a < 0) {
        a = -a;
        s -= a;
    }
    s %= 360;
    if (s < 0) s += 360;
    *start = SInt16(s);
    *arc = SInt16(std::min<SInt32>(a, 360));
}

// Forces the table to 256 entries in place: the seed is at byte 0, the flags at 4, the last index
// at 6 and the 8-byte entries start at 8. If the handle cannot be resized, nothing is written.
void cleanclut(Handle table, SInt32 seed) {
    if (!table) return;
    SetHandleSize(table, cluttablesize);
    if (MemError() != noErr || GetHandleSize(table) != cluttablesize) return;
    UInt8* p = deref(table);
    std::memcpy(p, &seed, 4);
    UInt16 flags;
    std::memcpy(&flags, p + 4, 2);
    // The top bit marks a device's colour table; clearing it makes this an ordinary pixel map
    // table, whose entries are found by index.
    flags &= 0x7FFF;
    std::memcpy(p + 4, &flags, 2);
    const SInt16 last = 255;
    std::memcpy(p + 6, &last, 2);
    for (SInt16 i = 0; i < 256; ++i) {
        ColorSpec entry;
        std::memcpy(&entry, p + 8 + i * 8, sizeof entry);
        entry.value = i;
        // fixends and the fallbacks of foreindex and backindex count on white at 0 and black at
        // 255, so whatever the picture had in these two entries is replaced.
        if (i == 0) entry.rgb = RGBColor{65535, 65535, 65535};
        if (i == 255) entry.rgb = RGBColor{0, 0, 0};
        std::memcpy(p + 8 + i * 8, &entry, sizeof entry);
    }
}

void PscrapRTgatherect(GrafVerb verb, const Rect* r) {
    if (port().pnMode == ignoredpenmode || !r) return;
    // In a group the operation goes unchanged to the standard procedure and is thereby recorded;
    // regroup gathers it later when it plays that picture.
    if (ingroup(framedbounds(*r, verb))) return StdRect(verb, r);
    const Rect rect = *r;
    gathershape(stylerect, verb, rect, [&](const spot& s) { return EqualRect(&s.rect, &rect); },
                [](spot&) {});
}

void PscrapRTgatheroval(GrafVerb verb, const Rect* r) {
    if (port().pnMode == ignoredpenmode || !r) return;
    if (ingroup(framedbounds(*r, verb))) return StdOval(verb, r);
    const Rect rect = *r;
    gathershape(styleoval, verb, rect, [&](const spot& s) { return EqualRect(&s.rect, &rect); },
                [](spot&) {});
}

void PscrapRTgatheround(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight) {
    if (port().pnMode == ignoredpenmode || !r) return;
    if (ingroup(framedbounds(*r, verb))) return StdRRect(verb, r, ovalWidth, ovalHeight);
    const Rect rect = *r;
    gathershape(styleroundrect, verb, rect, [&](const spot& s) { return EqualRect(&s.rect, &rect); },
                [&](spot& s) {
                    // The corner width goes to area offset 0 and the height to 2, the same two
                    // places an arc uses for its start and sweep.
                    setspotarea(s, 0, ovalWidth);
                    setspotarea(s, 2, ovalHeight);
                });
}

void PscrapRTgatherarc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle) {
    if (port().pnMode == ignoredpenmode || !r) return;
    const Rect oval = *r;
    // Normalising first lets a fill given as 45, -90 match a frame given as 315, 90, and stores
    // both in one form.
    normalisearc(&startAngle, &arcAngle);
    Rect bounds;
    // The part's rectangle is that of the visible arc. The full oval it was cut from is stored
    // separately below, since it cannot be worked out from the arc's bounds.
    arcbounds(&oval, startAngle, arcAngle, &bounds);
    if (ingroup(framedbounds(bounds, verb))) return StdArc(verb, r, startAngle, arcAngle);
    gathershape(
        stylearc, verb, bounds,
        [&](const spot& s) {
            const Rect o = spotoval(s);
            return spotstartangle(s) == startAngle && spotarcangle(s) == arcAngle && EqualRect(&o, &oval);
        },
        [&](spot& s) {
            setspotarea(s, 0, startAngle);
            setspotarea(s, 2, arcAngle);
            setspotoval(s, oval);
        });
}

void PscrapRTgatherpoly(GrafVerb verb, PolyHandle poly) {
    if (port().pnMode == ignoredpenmode || !poly) return;
    const Size size = GetHandleSize(poly);
    // The bounding box at byte 2 may be read only if the whole header is there.
    if (size < polygonHeaderSize) return;
    const Rect bbox = loadrec<Rect>(derefread(poly) + 2);
    if (ingroup(framedbounds(bbox, verb))) return StdPoly(verb, poly);
    if (size > maxpolygon) return;
    gathershape(
        stylepolygon, verb, bbox,
        [&](const spot& s) {
            Handle other = s.contents;
            // Two polygons are the same when their whole records match byte for byte, points and
            // bounds included.
            return other && GetHandleSize(other) == size &&
                   std::memcmp(derefread(other), derefread(poly), std::size_t(size)) == 0;
        },
        [&](spot& s) {
            Handle copy = poly;
            // After an earlier failure appendpart would refuse the part, so no copy is made.
            if (g.memerror) return;
            // The polygon belongs to the picture being played. HandToHand puts a new handle into
            // copy, and the part owns that one.
            if (nomemory(size) || HandToHand(&copy) != noErr) {
                g.memerror = 1;
                return;
            }
            s.contents = copy;
        });
}

// A region does not become a part. Inside an open polygon it stands for the polygon's fill and
// supplies the pattern, colours and mode; elsewhere it is ignored.
void PscrapRTgathergn(GrafVerb verb, RgnHandle) {
    if (port().pnMode == ignoredpenmode || !g.polyon || g.roundon) return;
    g.polyshowfill = 1;
    g.polymode = gathermode(verb, port().pnMode);
    g.polyfillpat = gatherpat(verb, g.polyfillpat);
    g.polyfillfore = foreindex();
    g.polyfillback = backindex();
}

void PscrapRTgatherline(Point newPt) {
    GrafPortRecord& p = port();
    if (p.pnMode == ignoredpenmode) return;
    const Point from = p.pnLoc;
    // Lines that move at most one unit both ways are dropped: from 10, 10 to 11, 11 is skipped, to
    // 12, 10 is kept.
    if (std::abs(from.h - newPt.h) <= 1 && std::abs(from.v - newPt.v) <= 1) return;
    if (p.pnSize.h == 0 || p.pnSize.v == 0) return;
    if (!PtInRect(from, &g.pictrect) || !PtInRect(newPt, &g.pictrect)) return;
    // The bare span of the two ends, in whichever direction the line was drawn. The group's bounds
    // add the pen size to it; the line's own part does not.
    const Rect span{std::min(from.v, newPt.v), std::min(from.h, newPt.h), std::max(from.v, newPt.v),
                    std::max(from.h, newPt.h)};
    if (ingroup(Rect{span.top, span.left, SInt16(span.bottom + p.pnSize.v), SInt16(span.right + p.pnSize.h)}))
        return StdLine(newPt);
    // In a polygon the line becomes no part of its own. Its pen settings are noted, the last
    // line's replacing earlier ones, and StdLine lets QuickDraw add the line to the open polygon.
    if (g.polyon) {
        if (g.roundon) return;
        g.polymode = p.pnMode;
        g.polypenpat = p.pnPat;
        g.polypenfore = foreindex();
        g.polypenback = backindex();
        g.polyshowpen = 1;
        g.polywidth = p.pnSize.h;
        g.polyheight = p.pnSize.v;
        return StdLine(newPt);
    }
    spot part = newpart(styleline);
    part.select = 3;
    part.pen[2] = p.pnMode;
    setspotbyte(part, spotfield::showfill, 0);
    setspotbyte(part, spotfield::showpen, 1);
    part.rect = span;
    storerec(part.penpat, p.pnPat);
    setspotbyte(part, spotfield::penfore, foreindex());
    setspotbyte(part, spotfield::penback, backindex());
    part.pen[0] = p.pnSize.h;
    part.pen[1] = p.pnSize.v;
    // The rectangle cannot tell which diagonal the line follows, so both ends are stored as well.
    setspotline(part, newPt, from);
    appendpart(part);
}

void PscrapRTgathertext(SInt16 byteCount, const void* textBuf, Point numer, Point denom) {
    GrafPortRecord& p = port();
    if (p.pnMode == ignoredpenmode || byteCount <= 0 || !textBuf) return;
    const SInt16 saved = p.txSize;
    // The part has one font size, so the horizontal and vertical scales are averaged: 12 point
    // text with a numerator of 2, 2 and a denominator of 1, 1 is set to 24. A zero denominator
    // leaves the size alone.
    const int num = (numer.h + numer.v) / 2, den = (denom.h + denom.v) / 2;
    if (den != 0) TextSize(SInt16(std::clamp(int(saved) * num / den, 0, 32767)));
    FontInfo info;
    GetFontInfo(&info);
    // The 2 extra units and the left edge at pen.h - 1 leave one unit free on either side.
    const SInt16 width = SInt16(TextWidth(textBuf, 0, byteCount) + 2);
    const Point pen = p.pnLoc;
    // With the pen at h 100, v 50, ascent 9, descent 2, leading 1 and a measured width of 30, the
    // rectangle is top 41, left 99, bottom 53, right 131, or wider if the font's widest character
    // needs more.
    const Rect rect{SInt16(pen.v - info.ascent), SInt16(pen.h - 1), SInt16(pen.v + info.descent + info.leading),
                    SInt16(pen.h - 1 + std::max(width, info.widMax))};
    stylerun run{0, SInt16(info.ascent + info.descent + info.leading), info.ascent, p.txFont, UInt8(p.txFace), 0,
                 p.txSize, RGBColor{0, 0, 0}};
    if (g.groupon > 0) {
        addrect(&g.grouprect, rect);
        // TextSize has already applied the scale, so equal numerator and denominator keep StdText
        // from scaling the text again.
        StdText(byteCount, textBuf, Point{200, 200}, Point{200, 200});
    } else if (g.texton) {
        addrect(&g.textrect, rect);
        // The length of the text gathered so far is where this run begins: after pieces of 5 and 7
        // bytes the third starts at 12.
        run.start = SInt32(GetHandleSize(g.texthand));
        SInt16 count = 0;
        if (g.textstyle && GetHandleSize(g.textstyle) >= 2) std::memcpy(&count, derefread(g.textstyle), 2);
        if (!append(g.textstyle, &run, sizeof run) || !append(g.texthand, textBuf, byteCount))
            g.memerror = 1;
        else {
            ++count;
            // The count goes up after both the run and the text are in, so it does not promise a
            // run that is missing. The handle is dereferenced afresh because growing it can move
            // it.
            std::memcpy(deref(g.textstyle), &count, 2);
        }
    } else {
        // The contents are a 2-byte run count, one 20-byte run and the text, and texttail then
        // adds 14 bytes. Five characters make 27 bytes, then 41, which is why nomemory is asked
        // for 14 more than NewHandle.
        const Size total = 2 + Size(sizeof run) + byteCount;
        Handle contents = nomemory(total + 14) ? Handle() : NewHandle(total);
        if (!contents) {
            g.memerror = 1;
        } else {
            const SInt16 one = 1;
            std::memcpy(deref(contents), &one, 2);
            std::memcpy(deref(contents) + 2, &run, sizeof run);
            std::memcpy(deref(contents) + 2 + sizeof run, textBuf, std::size_t(byteCount));
            texttail(contents, -2);
            spot part = textpart(rect);
            storerec(part.penpat, solid(0));
            part.contents = contents;
            appendpart(part);
            if (g.memerror) DisposeHandle(contents);
        }
    }
    // The picture set the unscaled size, and later text may rely on it, so the port gets it back.
    TextSize(saved);
}

void PscrapRTgatherbits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                        RgnHandle maskRgn) {
    if (!srcBits || !srcBits->baseAddr || !srcRect || !dstRect) {
        (void)WriteToConsole("Ignored malformed PICT found on desk scrap.");
        return;
    }
    if (ingroup(*dstRect)) return StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    // Kept in the shared state because comment 143 builds its part after the last band has been
    // drawn and needs that band's mode and depth.
    g.lastmode = mode;
    g.lastcolor = mainglobals.colorworld ? 1 : 0;
    const Rect dst = *dstRect;
    // An empty or inverted destination would give no pixels to store.
    if (dst.right <= dst.left || dst.bottom <= dst.top) return;
    if (mainglobals.pastepicturedata) return gatherpicture(srcBits, *srcRect, dst);
    const SInt16 depth = g.lastcolor ? 8 : 1;
    // Checked in 64 bits first: a hostile rectangle's buffer would not fit
    // calcsizewidth's 32-bit size, and rows past the pixel map's 14-bit row
    // length cannot be drawn into.
    const std::int64_t width = std::int64_t(dst.right) - dst.left, height = std::int64_t(dst.bottom) - dst.top;
    // Rows are padded to 4 bytes at 8 bits a pixel and to 16 bits at 1 bit: a width of 101 gives
    // 104 or 14 bytes.
    const std::int64_t rowbytes = depth == 8 ? (width + 3) & ~std::int64_t(3) : ((width + 15) & ~std::int64_t(15)) / 8;
    if (rowbytes > 0x3FFF) return;
    if (nomemory(rowbytes * height)) {
        g.memerror = 1;
        return;
    }
    SInt32 size = 0, row = 0;
    calcsizewidth(&dst, &size, &row, depth);
    if (size <= 0) {
        g.memerror = 1;
        return;
    }
    // Cleared, so pixels that maskRgn leaves out stay 0.
    Handle buffer = NewHandleClear(size);
    if (!buffer) {
        g.memerror = 1;
        return;
    }
    {
        // The world and the bit map below hold the buffer's bare address, so it must not move
        // while they are in use.
        HandleLock lock(buffer);
        if (g.lastcolor) {
            GWorldPtr world = nullptr;
            CTabHandle table(mainglobals.curclut);
            // The top bit of rowBytes tells a PixMap from an old BitMap. It is tested first
            // because the casts after it are valid for a PixMap alone.
            const bool mapclut = (UInt16(srcBits->rowBytes) & 0x8000) &&
                                 reinterpret_cast<const PixMap*>(srcBits)->pixelSize == 8 &&
                                 reinterpret_cast<const PixMap*>(srcBits)->cmpCount == 1 &&
                                 reinterpret_cast<const PixMap*>(srcBits)->pmTable;
            // With the source's own table on the new world, CopyBits has no colours to match and
            // the indexes come through unchanged; fixends then corrects the two ends.
            if (mapclut) table = reinterpret_cast<const PixMap*>(srcBits)->pmTable;
            if (NewGWorldFromPtr(&world, 8, &dst, table, GDHandle{}, 0, Ptr(deref(buffer)), SInt16(row)) ==
                    noErr &&
                world) {
                CopyBits(srcBits, GetPortBitMapForCopyBits(world), srcRect, &dst, srcCopy, maskRgn);
                // The world was built on the buffer's memory, so the pixels outlive it and fixends
                // can still change them.
                DisposeGWorld(world);
                if (mapclut) fixends(table, deref(buffer), size);
            }
        } else {
            BitMap map{Ptr(deref(buffer)), SInt16(row), dst};
            CopyBits(srcBits, &map, srcRect, &dst, srcCopy, maskRgn);
        }
    }
    // Bands are joined end to end in the order they arrive, so they form one image when their rows
    // have the same length and they run from top to bottom.
    if (g.bitson) {
        addrect(&g.bitsrect, dst);
        if (!append(g.bitshand, derefread(buffer), size)) g.memerror = 1;
        DisposeHandle(buffer);
        return;
    }
    spot part = newpart(stylebitmap);
    part.rect = dst;
    storerec(part.fillpat, mainglobals.graypat);
    part.pen[2] = g.lastmode;
    storerec(part.classwords, UInt16(g.lastcolor));
    part.contents = buffer;
    appendpart(part);
    if (g.memerror) DisposeHandle(buffer);
}

void PscrapRTgathercom(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
    if (kind < 140 || kind > 164) return;
    const bool listed = kind == 140 || kind == 141 || kind == 142 || kind == 143 || kind == 150 || kind == 151 ||
                        kind == 160 || kind == 161 || kind == 163 || kind == 164;
    if (!listed) return;
    // Other comments inside a group are recorded with it, so its text blocks, images and polygons
    // are rebuilt when regroup plays the picture. 140 and 141 must still pass, to keep the depth
    // count.
    if (g.groupon > 0 && kind != 140 && kind != 141) return StdComment(kind, dataSize, dataHandle);
    switch (kind) {
    case 140:
        // The first 140 opens the group's picture. Deeper ones are recorded into it and become
        // groups of their own when regroup plays it.
        if (++g.groupon == 1) {
            g.grouprect = emptystart;
            const Rect bounds = GetOffScreenBounds();
            g.groupic = OpenPicture(&bounds);
            // OpenPicture hides the pen by one level and this undoes it; HidePen before
            // ClosePicture at comment 141 is the counterpart, so the pen level comes out as it
            // went in.
            ShowPen();
        } else {
            StdComment(kind, dataSize, dataHandle);
        }
        break;
    case 141:
        // An end without a beginning is ignored and must not take the depth below 0.
        if (g.groupon <= 0) break;
        if (--g.groupon > 0) {
            StdComment(kind, dataSize, dataHandle);
            break;
        }
        HidePen();
        ClosePicture();
        {
            spot part = newpart(stylegroup);
            // A group that nothing was added to gets a zero rectangle instead of the inside-out
            // start value.
            part.rect = isempty(g.grouprect) ? Rect{} : g.grouprect;
            storerec(part.fillpat, mainglobals.graypat);
            part.pen[2] = 0;
            // For now the contents are the recorded picture; regroup swaps it for a list of parts.
            part.contents = Handle(g.groupic);
            appendpart(part);
            if (g.memerror && g.groupic) KillPicture(g.groupic);
            g.groupic = PicHandle();
        }
        break;
    case 142:
        // A second 142 without a 143 drops the bands gathered so far.
        freehandle(g.bitshand);
        g.bitson = 1;
        g.lastcolor = 0;
        g.lastmode = 0;
        g.bitshand = NewHandle(0);
        g.bitsrect = emptystart;
        break;
    case 143:
        if (!g.bitson) break;
        g.bitson = 0;
        if (isempty(g.bitsrect) || !g.bitshand) {
            freehandle(g.bitshand);
            break;
        }
        {
            spot part = newpart(stylebitmap);
            part.rect = g.bitsrect;
            storerec(part.fillpat, mainglobals.graypat);
            part.pen[2] = g.lastmode;
            storerec(part.classwords, UInt16(g.lastcolor));
            part.contents = g.bitshand;
            appendpart(part);
            if (g.memerror) DisposeHandle(g.bitshand);
            // The list owns the pixels now, or they have been freed, so the shared reference must
            // go before getlayer frees what is left in it.
            g.bitshand = Handle();
        }
        break;
    case 150:
        freehandle(g.texthand);
        freehandle(g.textstyle);
        g.texton = 1;
        g.texthand = NewHandle(0);
        // Two zero bytes: a run count of 0, to which PscrapRTgathertext appends.
        g.textstyle = NewHandleClear(2);
        // The first byte of the comment's data is the justification. Data of 5 bytes or less
        // counts as 0, which ends up as flush left.
        g.textjust = dataHandle && GetHandleSize(dataHandle) > 5 ? derefread(dataHandle)[0] : 0;
        g.textrect = emptystart;
        break;
    case 151: {
        if (!g.texton) break;
        g.texton = 0;
        if (isempty(g.textrect) || !g.texthand || !g.textstyle) {
            freehandle(g.texthand);
            freehandle(g.textstyle);
            break;
        }
        // The style handle becomes the part's contents, since the count and runs already stand at
        // its front. It leaves the shared state here, so this code alone frees it on failure.
        Handle contents = g.textstyle;
        g.textstyle = Handle();
        if (!append(contents, derefread(g.texthand), GetHandleSize(g.texthand)) || nomemory(14)) {
            g.memerror = 1;
            DisposeHandle(contents);
            freehandle(g.texthand);
            break;
        }
        freehandle(g.texthand);
        // Justification 2 becomes TextEdit's centre, 1, and 3 becomes flush right, -1; other
        // values become flush left, -2.
        texttail(contents, g.textjust == 2 ? 1 : g.textjust == 3 ? -1 : -2);
        spot part = textpart(g.textrect);
        part.contents = contents;
        appendpart(part);
        if (g.memerror) DisposeHandle(contents);
        break;
    }
    case 160:
        if (g.polyon) break;
        g.polyon = 1;
        g.polymode = 0;
        // Pen and fill stay off unless a line or a region inside the block turns them on.
        g.polyshowpen = g.polyshowfill = 0;
        g.polyhand = OpenPoly();
        // OpenPoly hides the pen by one level, as OpenPicture does; this and the HidePen before
        // ClosePoly keep the level balanced.
        ShowPen();
        break;
    case 161: {
        if (!g.polyon) break;
        g.polyon = 0;
        HidePen();
        ClosePoly();
        PolyHandle poly = g.polyhand;
        g.polyhand = PolyHandle();
        if (!poly) break;
        const Size size = GetHandleSize(poly);
        // A record too large or too short for a polygon is thrown away before its bounding box is
        // read.
        if (size > maxpolygon || size < polygonHeaderSize) {
            KillPoly(poly);
            break;
        }
        spot part = newpart(stylepolygon);
        part.rect = loadrec<Rect>(derefread(poly) + 2);
        setspotbyte(part, spotfield::showpen, g.polyshowpen);
        setspotbyte(part, spotfield::showfill, g.polyshowfill);
        storerec(part.penpat, g.polypenpat);
        storerec(part.fillpat, g.polyfillpat);
        setspotbyte(part, spotfield::penfore, g.polypenfore);
        setspotbyte(part, spotfield::penback, g.polypenback);
        setspotbyte(part, spotfield::fillfore, g.polyfillfore);
        setspotbyte(part, spotfield::fillback, g.polyfillback);
        part.pen[0] = g.polywidth;
        part.pen[1] = g.polyheight;
        part.pen[2] = g.polymode;
        part.contents = Handle(poly);
        appendpart(part);
        if (g.memerror) KillPoly(poly);
        break;
    }
    case 163: g.roundon = 0; break;
    case 164: g.roundon = 1; break;
    default: break;
    }
}

Handle getlayer(PicHandle picture) {
    QDProcs procs;
    // The table starts out with the standard procedures, so operations not replaced below keep
    // their normal behaviour.
    SetStdCProcs(&procs);
    procs.textProc = PscrapRTgathertext;
    procs.lineProc = PscrapRTgatherline;
    procs.rectProc = PscrapRTgatherect;
    procs.rRectProc = PscrapRTgatheround;
    procs.ovalProc = PscrapRTgatheroval;
    procs.arcProc = PscrapRTgatherarc;
    procs.polyProc = PscrapRTgatherpoly;
    procs.rgnProc = PscrapRTgathergn;
    procs.bitsProc = PscrapRTgatherbits;
    procs.commentProc = PscrapRTgathercom;
    GrafPtr current = GetQDPort();
    const QDProcs* saved = GetPortGrafProcs(current);
    SetPortGrafProcs(current, &procs);
    g = gathering{};
    g.list = NewHandle(0);
    HidePen();
    // A picture starts with a 2-byte size and an 8-byte frame, so a handle of fewer than 10 bytes
    // has no frame to read.
    if (picture && g.list && GetHandleSize(picture) > 9) {
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        const Rect normal{std::min(frame.top, frame.bottom), std::min(frame.left, frame.right), frame.bottom,
                          frame.right};
        // Changes the caller's picture. It is then played into this same frame, so nothing is
        // scaled and the parts keep the recorded coordinates.
        QDSetPictureBounds(picture, &normal);
        g.pictrect = normal;
        DrawPicture(picture, &normal);
    }
    // Blocks left open by a truncated picture.
    while (g.groupon > 0) PscrapRTgathercom(141, 0, Handle());
    // Has to follow the loop above: with a group still open, comment 161 would be recorded instead
    // of closing the polygon.
    if (g.polyon) PscrapRTgathercom(161, 0, Handle());
    // Unlike groups and polygons, an image or text block left open makes no part; what it gathered
    // is dropped.
    freehandle(g.bitshand);
    freehandle(g.texthand);
    freehandle(g.textstyle);
    if (g.memerror && g.list) (void)dumpspot(g.list, 2);  // the list is freed as far as it can be
    ShowPen();
    // procs lives on this function's stack, so the port must not keep pointing to it after the
    // return.
    SetPortGrafProcs(current, saved);
    Handle list = g.list;
    g = gathering{};
    return list;
}

// Replaces each group's picture with the parts gathered from it, then does the same inside those
// parts.
void regroup(Handle list) {
    const Size n = entrycount<spot>(list);
    for (Size i = 0; i < n; ++i) {
        spot part = loadentry<spot>(list, i);
        if (part.style != stylegroup || !Handle(part.contents)) continue;
        PicHandle picture = PicHandle(Handle(part.contents));
        // getlayer wipes the shared state, so a group cannot be played while its parent still is.
        // That is why groups stay pictures until the outer list is finished.
        Handle nested = getlayer(picture);
        KillPicture(picture);
        part.contents = nested;
        storeentry(list, i, part);
        // The recursion ends because a group's picture no longer contains that group's own pair of
        // comments, so every level has one nesting less.
        if (nested) regroup(nested);
    }
}

// Plays the picture in a temporary port, so the pens, colours and fonts it sets do not touch the
// caller's. The colour table is in place before the first part is gathered, because the parts
// store indexes into it. The picture itself is not disposed of here.
Handle pictospot(PicHandle picture) {
    GrafPtr previous = GetQDPort();
    GrafPtr temporary{};
    openport(&temporary);
    // Emptied first, so that a size still 0 after extractclut shows that the picture brought no
    // table.
    if (mainglobals.clipclut) SetHandleSize(mainglobals.clipclut, 0);
    Handle previousclut = mainglobals.curclut;
    const bool colour = mainglobals.colorworld != 0 && mainglobals.clipclut;
    if (colour) {
        extractclut(picture, mainglobals.clipclut);
        if (GetHandleSize(mainglobals.clipclut) == 0) {
            // A picture without a table of its own (direct pixels, such as an
            // image another program pasted) takes the default table, in native
            // order: the application's 'clut', else the screen depth's own.
            Handle standard{};
            getclut(nullptr, defclutid(), &standard);
            if (standard && GetHandleSize(standard) > 0) {
                SetHandleSize(mainglobals.clipclut, cluttablesize);
                if (MemError() == noErr) {
                    // The default table may be shorter than 256 entries; the ones it does not
                    // reach stay zero.
                    std::memset(deref(mainglobals.clipclut), 0, std::size_t(cluttablesize));
                    std::memcpy(deref(mainglobals.clipclut), derefread(standard),
                                std::size_t(std::min(GetHandleSize(standard), cluttablesize)));
                }
            }
            if (standard) DisposeHandle(standard);
        }
        // Runs for both kinds of table, so white at 0 and black at 255 hold before curclut is
        // switched over.
        cleanclut(mainglobals.clipclut, GetCTSeed());
        mainglobals.curclut = mainglobals.clipclut;
        fixpixmap(1);
        addsearch(1);
    }
    Handle list = getlayer(picture);
    if (list) regroup(list);
    if (colour) {
        // Undone after regroup, since the pictures inside groups are played with the same table.
        delsearch(1);
        mainglobals.curclut = previousclut;
    }
    closeport(temporary);
    SetPort(previous);
    return list;
}
