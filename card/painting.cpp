// Painting of bitmap graphics: opening a bitmap for painting and ending it,
// the colour and pattern set-up of the paint tools, their cursors, the idle
// pass (marching ants and the paint text caret) and the paint text.
#include "card/painting.h"

#include "card/cardwindow.h"
#include "card/drawgeometry.h"
#include "card/objectids.h"
#include "card/paintselect.h"
#include "card/painttools.h"
#include "card/tools.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/hittest.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Runs the paint session, one bitmap graphic at a time. putupbits brings the part's pixels to 8
// bits and builds drawing worlds over them and over two copies; putdownbmap merges what is
// pending, frees the session and sends \"closePaint\". The state is kept in mainglobals, where a
// paintidx of -1 means no session. Parts can move, change or vanish meanwhile, so the bitmap is
// found again by its id and compared with what was opened. firstbits finds or makes the bitmap for
// a click, and the idle pass composes ants and caret off screen before copying them to the window.
constexpr SInt16 newbitmap = -992, nothingmade = -993;

// The world paint text is composed in, and the idle pass's timing and caret.
GWorldPtr textworld = nullptr;
// The id of the bitmap being painted, by which it is found again in its list.
UInt32 paintid = 0;
// The tick count before which the idle pass does nothing; 0 lets the next pass run at once.
UInt32 nextime = 0;
UInt32 textcount = 0;
SInt16 oldsize = 0, oldfont = 0, oldstyle = 0;
UInt32 patcount = 0;

// Rows of 8-bit pixels are rounded up to a multiple of 4 bytes: a width of 5 gives 8, a width of 8
// stays 8.
SInt32 rowbytes8(const Rect& r) { return SInt32(((r.right - r.left) + 3) & ~3); }
// Rows of 1-bit pixels are rounded up to whole 16-bit words: 16 pixels take 2 bytes, 17 take 4.
SInt32 rowbytes1(const Rect& r) { return SInt32(((r.right - r.left) + 15) / 16 * 2); }
// An upside-down rectangle counts as height 0, so no buffer size becomes negative.
SInt32 height(const Rect& r) { return std::max(0, r.bottom - r.top); }

void setcolourflag(spot& s, UInt16 flag) { std::memcpy(s.classwords, &flag, sizeof flag); }

GrafPtr windowport() {
    // The port is null once the window is closed; callers test for that before drawing.
    return IsValidWindowPtr(mainglobals.paintwind) ? GrafPtr(GetWindowPort(mainglobals.paintwind)) : GrafPtr();
}

// An 8-bit world drawing into a pixel buffer of the bitmap's layout.
GWorldPtr bufferport(Handle pixels) {
    if (!pixels) return nullptr;
    // The world keeps a raw pointer into the handle, so the handle must stay locked as long as the
    // world is in use.
    HLock(pixels);
    GWorldPtr world = nullptr;
    const Rect bounds = mainglobals.paintbounds;
    if (NewGWorldFromPtr(&world, 8, &bounds, CTabHandle(mainglobals.paintclut), {}, 0, Ptr(deref(pixels)),
                         rowbytes8(bounds)) != noErr)
        return nullptr;
    return world;
}

void disposeport(GrafPtr* port) {
    // The pointer is cleared after this, so releasing twice does no harm; disposebuffer works the
    // same way.
    if (*port) DisposeGWorld(*port);
    *port = GrafPtr();
}

void disposebuffer(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = Handle();
}

// Everything a paint session holds besides the bitmap's own pixels.
void releasesession() {
    // The worlds go before the buffers they draw into.
    disposeport(&mainglobals.paintport);
    disposeport(&mainglobals.selport);
    disposeport(&mainglobals.scratchport);
    GrafPtr mask = mainglobals.maskworld;
    disposeport(&mask);
    mainglobals.maskworld = GWorldPtr();
    disposeport(&textworld);
    disposebuffer(&mainglobals.selbits);
    disposebuffer(&mainglobals.scratchbits);
    if (mainglobals.painttext) TEDispose(mainglobals.painttext);
    mainglobals.painttext = TEHandle();
    // Only unlocked, not disposed: these pixels belong to the part and outlive the session.
    if (mainglobals.paintbits) HUnlock(mainglobals.paintbits);
    mainglobals.rectsel = mainglobals.lassosel = mainglobals.painttexton = 0;
}

// The index of the part of the id in the list, looked for first at the
// index given; -1 when no bitmap graphic of that id is there (a list that is
// gone has no parts).
SInt16 findbitmap(Handle list, SInt16 at, UInt32 id) {
    const Size count = spotcount(list);
    auto ours = [&](Size i) {
        const spot s = getspot(list, i);
        return s.id == id && s.style == stylebitmap;
    };
    // Parts seldom change places, so the last known index is tried before the whole list is
    // searched.
    if (at >= 0 && at < count && ours(at)) return at;
    for (Size i = 0; i < count; ++i)
        if (ours(i)) return SInt16(i);
    return -1;
}

// The bitmap being painted found again in its list, mainglobals.paintidx
// following it when parts before it came, went or changed places; -1 when it
// is gone.
SInt16 followbitmap() {
    if (mainglobals.paintidx < 0) return -1;
    const SInt16 at = findbitmap(mainglobals.paintspots, mainglobals.paintidx, paintid);
    // paintidx keeps its old value when the bitmap is gone, so a session still counts as open
    // until putdownbmap ends it.
    if (at >= 0) mainglobals.paintidx = at;
    return at;
}

} // namespace

// True while the part still has the same pixel handle, long enough, and the same width and height.
// The position is not compared: a bitmap moved from 10-50 to 30-70 is still whole, and pending
// work can be merged into it. paintintact is the stricter test. As a side effect paintidx is
// brought up to date.
bool paintwhole() {
    const SInt16 at = followbitmap();
    if (at < 0 || !mainglobals.paintport) return false;
    const spot s = getspot(mainglobals.paintspots, at);
    const Rect b = mainglobals.paintbounds;
    return s.contents == mainglobals.paintbits && GetHandleSize(s.contents) >= Size(mainglobals.paintsize) &&
           s.rect.right - s.rect.left == b.right - b.left && s.rect.bottom - s.rect.top == b.bottom - b.top;
}

namespace {

// Grows a pixel buffer shorter than its rectangle needs with blank pixels,
// so that no tool reads or writes past it; false when memory is short.
bool fullbuffer(spot& s, SInt32 row) {
    // The caller gives the row length of the depth the pixels have now. s is the caller's copy, so
    // a new handle made here reaches the list only through the caller's putspot.
    const Size need = Size(row) * height(s.rect);
    Handle h = s.contents;
    if (!h) {
        h = NewHandleClear(need);
        if (!h) return false;
        s.contents = h;
        return true;
    }
    const Size have = GetHandleSize(h);
    if (have >= need) return true;
    SetHandleSize(h, need);
    if (MemError() != noErr) return false;
    // SetHandleSize keeps the old bytes but leaves the added ones undefined, so only the tail is
    // cleared: growing from 80 to 100 bytes clears the last 20.
    std::memset(deref(h) + have, 0, size_t(need - have));
    return true;
}

void showbits(GrafPtr from, Rect r) {
    GrafPtr window = windowport();
    // r is cut to the bitmap's bounds; nothing is copied when they do not meet.
    if (!from || !window || !SectRect(&r, &mainglobals.paintbounds, &r)) return;
    PortGuard guard(window);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    // CopyBits tints the pixels with the port's fore and back colours, so these are reset first.
    restcolor();
    CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(window), &r, &r, srcCopy, RgnHandle{});
}

// Colour entry n of the paint colour table (by position).
RGBColor paintentry(SInt16 n) {
    Handle table = mainglobals.curclut ? mainglobals.curclut : mainglobals.paintclut;
    // Entry n needs the header and n + 1 whole entries in the handle; a shorter table falls
    // through to the standard colours.
    if (table && n >= 0 &&
        GetHandleSize(table) >= colorTableHeaderSize + (n + 1) * Size(sizeof(ColorSpec))) {
        ColorSpec spec;
        std::memcpy(&spec, deref(table) + colorTableHeaderSize + n * Size(sizeof(ColorSpec)), sizeof spec);
        return spec.rgb;
    }
    // The standard 8-bit table: white first, black last.
    if (n <= 0) return RGBColor{65535, 65535, 65535};
    if (n >= 255) return RGBColor{0, 0, 0};
    CTabHandle standard = GetCTable(8);
    RGBColor c{0, 0, 0};
    // When the standard table cannot be had, the colour stays black.
    if (standard) {
        c = derefas<ColorTable>(standard)->ctTable[n].rgb;
        DisposeCTable(standard);
    }
    return c;
}

void colours(SInt16 fore, SInt16 back) {
    const RGBColor f = paintentry(fore), b = paintentry(back);
    RGBForeColor(&f);
    RGBBackColor(&b);
}


const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

// The bitmap copied into the text world and the paint text drawn there with
// its caret.
void composetext(Rect* text, Rect* caret) {
    PortGuard guard(textworld);
    restcolor();
    const Rect b = mainglobals.paintbounds;
    // The text world is filled from the bitmap each time, which wipes the text and caret drawn
    // before. The bitmap's own pixels stay untouched until killtext merges the text.
    CopyBits(GetPortBitMapForCopyBits(mainglobals.paintport), GetPortBitMapForCopyBits(textworld), &b, &b, srcCopy,
             RgnHandle{});
    lowtext(1, text, caret);
}

} // namespace

// --- set-up ------------------------------------------------------------------------------------

Pattern paintpattern(SInt16 n) {
    Pattern p;
    // Black is the answer for a missing list, a negative number or one past the end.
    GetQDGlobalsBlack(&p);
    Handle list = mainglobals.patlist;
    if (!list || n < 0 || GetHandleSize(list) < 2) return p;
    UInt16 count = 0;
    std::memcpy(&count, derefread(list), 2);
    // The list is a 2-byte count followed by patterns of 8 bytes. Pattern 3 starts at byte 26 and
    // needs a handle of at least 34 bytes.
    if (n < count && GetHandleSize(list) >= 2 + (n + 1) * 8) std::memcpy(&p, derefread(list) + 2 + n * 8, 8);
    return p;
}

void portup(GrafPtr port, SInt16, Handle) {
    // The colour table is set even when there is no port, since paintentry looks there first.
    mainglobals.curclut = mainglobals.paintclut;
    if (!port) return;
    SetPort(port);
    PenNormal();
    restcolor();
}

void erasebwport(GWorldPtr world) {
    if (!world) return;
    PortGuard guard(world);
    Rect r;
    GetPortBounds(world, &r);
    Pattern white;
    // EraseRect fills with the port's back pattern and colour, so both are made plain before it.
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    EraseRect(&r);
}

void fillcolorup() {
    // Shapes are filled by painting with the pen, so the fill pattern goes into the pen. The port
    // is left that way, and the caller has to reset it.
    const Pattern p = paintpattern(mainglobals.fillpat);
    PenPat(&p);
    colours(mainglobals.fillfore, mainglobals.fillback);
}

void pencolorup() {
    // The pen size is set here as well, unlike in fillcolorup; lowtext puts it back to 1 by 1 for
    // its text.
    PenSize(mainglobals.penwidth, mainglobals.penheight);
    const Pattern p = paintpattern(mainglobals.penpat);
    PenPat(&p);
    colours(mainglobals.penfore, mainglobals.penback);
}

Pattern antspattern(SInt16 k) {
    static const UInt8 rows[8] = {0xC7, 0xE3, 0xF1, 0xF8, 0x7C, 0x3E, 0x1F, 0x8F};
    Pattern p;
    // The rows turn down by k places: with k = 1, row 0 takes rows[7] and row 1 takes rows[0].
    // Adding 8 keeps the index from going negative, as for r = 0 and k = 3, which gives 5.
    for (int r = 0; r < 8; ++r) p.pat[r] = rows[(r - (k & 7) + 8) % 8];
    return p;
}

void nextants() {
    // The pattern repeats after 8 steps, which makes the ants march without a jump.
    mainglobals.antspat = antspattern(SInt16(patcount % 8));
    ++patcount;
}

// --- opening and closing ------------------------------------------------------------------------

SInt16 convertocolor(spot* part) {
    spot& s = *part;
    if (spotcolorflag(s)) return 0;
    const Rect r = s.rect;
    // The 1-bit rows are brought to full length first, so that CopyBits does not read past the
    // buffer.
    if (!fullbuffer(s, rowbytes1(r))) {
        VLBeep();
        return errnomemory;
    }
    Handle pixels = NewHandleClear(Size(rowbytes8(r)) * height(r));
    if (!pixels) {
        VLBeep();
        return errnomemory;
    }
    GWorldPtr world = nullptr;
    {
        // Raw pointers into both handles are in use until the copy is done, so neither may move
        // inside this block.
        HandleLock lockold(s.contents);
        HandleLock locknew(pixels);
        if (NewGWorldFromPtr(&world, 8, &r, CTabHandle(mainglobals.paintclut), {}, 0, Ptr(deref(pixels)),
                             rowbytes8(r)) != noErr) {
            DisposeHandle(pixels);
            VLBeep();
            return errnomemory;
        }
        BitMap onebit{Ptr(deref(s.contents)), SInt16(rowbytes1(r)), r};
        PortGuard guard(world);
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
        restcolor();
        CopyBits(&onebit, GetPortBitMapForCopyBits(world), &r, &r, srcCopy, RgnHandle{});
    }
    DisposeGWorld(world);
    // The old pixels are gone from here on, while the list still holds their handle. The caller
    // must put the spot back at once, as putupbits does.
    DisposeHandle(s.contents);
    s.contents = pixels;
    setcolourflag(s, 1);
    return 0;
}

SInt16 putupbits(Handle parts, SInt16 index, SInt16 send) {
    // An open session is left alone, so a caller wanting another bitmap has to call putdownbmap
    // first.
    if (mainglobals.paintidx >= 0) return 0;
    if (!parts || index < 0 || index >= spotcount(parts)) return 0;
    spot s = getspot(parts, index);
    if (!mainglobals.colorworld && spotcolorflag(s)) return errpaintnocolour;
    const Rect bounds = s.rect;
    // Computed in 64 bits so that the multiplication below cannot overflow. A bitmap of 100 by 100
    // gives 10000, and the check then asks for 65000 bytes.
    const std::int64_t size = std::int64_t(rowbytes8(bounds)) * height(bounds);
    if (nomemory(6 * size + 5000)) return errnomemory;

    const windloc& w = mainglobals.curwind;
    mainglobals.paintchanged = 0;
    mainglobals.paintspots = parts;
    mainglobals.paintidx = index;
    paintid = s.id;
    mainglobals.paintwind = w.window;
    // The list decides whose colour table and record are used; putdownbmap later marks that record
    // as changed.
    const bool card = parts == w.cardspots;
    mainglobals.paintclut = card ? w.cardclut : w.backclut;
    mainglobals.paintrec = card ? w.cardrec : w.backrec;
    mainglobals.paintproj = w.proj;
    mainglobals.curclut = mainglobals.paintclut;

    hilitespot(parts, hiliteunselect, 1);
    // Read again after the unselecting, so that the putspot calls below do not write back a state
    // from before it.
    s = getspot(parts, index);
    // A half-made opening is undone before its error goes back, so no tool
    // runs on missing ports.
    auto fail = [&](SInt16 status) {
        // This comes before paintbits is cleared, because releasesession still has to unlock that
        // handle.
        releasesession();
        mainglobals.paintbits = Handle();
        mainglobals.paintidx = -1;
        return status;
    };
    if (!spotcolorflag(s)) {
        if (SInt16 err = convertocolor(&s)) return fail(err);
        putspot(parts, index, s);
    }
    if (!fullbuffer(s, rowbytes8(bounds))) return fail(errnomemory);
    putspot(parts, index, s);

    mainglobals.paintbits = s.contents;
    mainglobals.paintcolor = 1;
    mainglobals.paintbounds = bounds;
    mainglobals.paintsize = UInt32(size);
    mainglobals.paintword780 = 1;
    // Both fields start as aliases of the part's own pixels; HandToHand then replaces each with a
    // real copy.
    mainglobals.selbits = mainglobals.paintbits;
    mainglobals.scratchbits = mainglobals.paintbits;
    if (HandToHand(&mainglobals.selbits) != noErr) {
        // A field that is still an alias must be cleared before fail, or releasesession would
        // dispose the part's own pixels. In the second check only scratchbits is still one;
        // selbits is already a copy and is disposed.
        mainglobals.selbits = mainglobals.scratchbits = Handle();
        return fail(errnomemory);
    }
    if (HandToHand(&mainglobals.scratchbits) != noErr) {
        mainglobals.scratchbits = Handle();
        return fail(errnomemory);
    }
    mainglobals.paintport = bufferport(mainglobals.paintbits);
    mainglobals.selport = bufferport(mainglobals.selbits);
    mainglobals.scratchport = bufferport(mainglobals.scratchbits);
    GWorldPtr mask = nullptr;
    if (!mainglobals.paintport || !mainglobals.selport || !mainglobals.scratchport ||
        NewGWorld(&mask, 1, &bounds, CTabHandle(), {}, pixelsLocked) != noErr)
        return fail(errnomemory);
    mainglobals.maskworld = mask;
    if (NewGWorld(&textworld, 8, &bounds, CTabHandle(mainglobals.paintclut), {}, pixelsLocked) != noErr) {
        textworld = nullptr;
        return fail(errnomemory);
    }

    GrafPtr window = windowport();
    if (window) SetPort(window);
    // The text edit record lies far off screen, so what it draws itself is not seen; lowtext draws
    // the visible text.
    const Rect far{-10100, -10100, -10000, -10000};
    mainglobals.painttext = TEStyleNew(&far, &far);
    mainglobals.rectsel = mainglobals.lassosel = mainglobals.painttexton = 0;
    nextime = 0;
    nextants();
    if (window) drawbmap();

    SInt16 status = 0;
    if (send) {
        status = SInt16(spotsend(0, parts, index, pstr("\x09openPaint"), mainglobals.paintwind));
        // A handler that ended the painting ends the opening quietly; one
        // that changed the bitmap ends it too.
        if (!paintintact()) {
            // The closing runs its own handler; the status of \"openPaint\" wins over the one it
            // gives.
            const SInt16 closed = putdownbmap();
            return status ? status : closed;
        }
    }
    // A handler may have changed the port or closed the window.
    if (window && IsValidPort(window)) SetPort(window);
    return status;
}

bool paintintact() {
    if (!paintwhole()) return false;
    // paintwhole has just brought paintidx up to date, so the index can be used directly. Beyond
    // its test the position must match too, because the worlds use the bounds from the opening.
    const Rect r = getspot(mainglobals.paintspots, mainglobals.paintidx).rect;
    return EqualRect(&r, &mainglobals.paintbounds);
}

SInt16 endchangedpaint() {
    // A session that still fits its bitmap goes on; only one whose bitmap was changed or removed
    // is put down.
    if (mainglobals.paintidx < 0 || paintintact()) return 0;
    return putdownbmap();
}

SInt16 putdownbmap() {
    if (mainglobals.paintidx < 0) return 0;
    // What is pending goes into the pixels only while they are still the
    // bitmap's: a bitmap resized or deleted meanwhile has others, or none.
    if (paintwhole()) {
        // Pending work is merged here, while the worlds still exist; releasesession below disposes
        // them.
        killtext();
        killasso();
        killselect();
    }
    releasesession();
    // The session ends before "closePaint" is sent: a handler that goes
    // elsewhere or changes the bitmap finds nothing open to end again, and
    // may open another.
    const Handle parts = mainglobals.paintspots;
    // Must run before paintidx becomes -1, after which followbitmap finds nothing.
    const SInt16 index = followbitmap();
    const UInt32 id = paintid;
    const WindowRef window = mainglobals.paintwind;
    const bool changed = mainglobals.paintchanged;
    starfile* const project = mainglobals.paintproj;
    const SInt32 owner = mainglobals.paintrec;
    mainglobals.paintidx = -1;
    mainglobals.paintbits = Handle();
    mainglobals.paintchanged = 0;
    // The owner is marked changed before the message: a handler that goes to
    // another card lets its records go, and they keep what was painted only
    // when marked. A failure goes back to the caller rather than ending the
    // player.
    SInt16 marked = 0;
    if (changed && project)
        if (OSErr err = changevir(project, owner)) marked = SInt16(noteerr(err));
    Rect r{};
    SInt16 status = 0;
    if (index >= 0) {
        // The area is taken before the message, so the place is redrawn even if the handler
        // deletes the bitmap.
        calcspot(parts, index, &r);
        if (IsValidWindowPtr(window)) SetPort(GetWindowPort(window));
        // The length byte 0A stands in a literal of its own, since the c after it would otherwise
        // be read as another hex digit.
        status = SInt16(spotsend(0, parts, index, pstr("\x0A" "closePaint"), window));
        // The handler may have moved or deleted parts: the bitmap is found
        // again by its id before it is looked at.
        const SInt16 now = findbitmap(parts, index, id);
        if (!mainglobals.allowemptypaint && now >= 0) {
            const spot s = getspot(parts, now);
            Size size = 0;
            const UInt8* p = s.contents ? derefreadsize(s.contents, &size) : nullptr;
            // A bitmap with nothing but zero bytes is removed unless empty ones are allowed. One
            // without pixels is removed as well, since the test holds for an empty range.
            if (std::all_of(p, p + size, [](UInt8 b) { return b == 0; })) {
                squashutil(parts, now);
                if (project) noteerr(changevir(project, owner));
            }
        }
    }
    windloc w{};
    // The window is looked up again because the handler may have closed it.
    if (getwind(window, &w) && IsValidWindowPtr(window)) {
        SetPort(GetWindowPort(window));
        drawedit(&w, &r);
    }
    // The handler's status comes first; a failure to mark the record is given back only when the
    // handler had none.
    if (status == 0) status = marked;
    if (IsValidWindowPtr(window)) SetPort(GetWindowPort(window));
    return status;
}

// Gets a bitmap ready for a click: 0 lets the tool go on in an open one, newbitmap tells that a
// drag made one, nothingmade that there is none to paint in, and other values are errors or a
// handler's status. dotext ends the click on any value but 0.
SInt16 firstbits(Handle parts, Point where) {
    const WindowRef window = mainglobals.curwind.window;
    const UInt32 stamp = mainglobals.curwind.windstamp;
    if (SInt16 status = endchangedpaint()) return status;
    if (mainglobals.paintidx >= 0 && mainglobals.paintspots == parts) {
        // What is pending is merged first, whether the click falls inside the open bitmap or
        // outside, where the session is then ended.
        killtext();
        killasso();
        killselect();
        if (ptinspot(parts, mainglobals.paintidx, where)) return 0;
        if (SInt16 status = putdownbmap()) return status;
    }
    // A "closePaint" handler that went to another card or window ends the
    // click: the list and the point are those of a card no longer shown.
    if (mainglobals.curwind.window != window || mainglobals.curwind.windstamp != stamp) return SInt16(statmoved);
    // The search runs from the end, so of overlapping bitmaps the one later in the list is taken.
    for (SInt16 i = SInt16(spotcount(parts) - 1); i >= 0; --i) {
        const spot s = getspot(parts, i);
        if (s.style == stylebitmap && lowinspot(&s, where)) return putupbits(parts, i, 1);
    }
    if (!mainglobals.createpaint) return nothingmade;

    PenNormal();
    PenPat(&mainglobals.graypat);
    // In this mode drawing the same frame twice restores the screen, so each frame is removed by
    // drawing it again.
    PenMode(patXor);
    if (nomemory(1000)) return errnomemory;
    if (!mainglobals.lockcursor) showthemecursor(kThemeCrossCursor);
    // limitbits gets the free memory, so the rectangle can be held to a size whose pixels can be
    // allocated.
    const SInt32 limit = std::max<SInt32>(0, availmem());
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    Rect last{}, r{};
    Point mouse = where;
    bool drawn = false;
    // The body runs at least once, so r and mouse are set even if the button is already up.
    do {
        getmouse(&mouse);
        Pt2Rect(where, mouse, &r);
        shiftrect(&r, where, mouse);
        limitbits(&r, where, mouse, limit, 0, mainglobals.colorworld);
        // Redrawing only when the rectangle changed avoids flicker while the mouse rests.
        if (!drawn || !EqualRect(&r, &last)) {
            if (drawn) FrameRect(&last);
            FrameRect(&r);
            last = r;
            drawn = true;
        }
        if (stilldown()) Delay(2, nullptr);
    } while (stilldown());
    if (drawn) FrameRect(&last);
    PenNormal();
    if (EmptyRect(&r) || localpt(where, mouse, 16)) return nothingmade;

    Handle pixels = NewHandleClear(Size(rowbytes8(r)) * height(r));
    if (!pixels) return errnomemory;
    spot s{};
    defaultspot(&s);
    s.style = stylebitmap;
    s.cls = 0;
    s.select = 0;
    // The id must be unique in the list, because the session finds its bitmap again by it.
    s.id = uniqueid(parts, 0);
    s.rect = r;
    GetQDGlobalsGray(reinterpret_cast<Pattern*>(s.fillpat));
    s.pen[2] = -1;
    s.flags |= 0x08000000;
    // The new buffer holds 8-bit pixels, so the flag says so whatever the
    // colour world: a 1-bit flag over 8-bit pixels would be read as 1-bit rows.
    setcolourflag(s, 1);
    s.contents = pixels;
    // The count before appending is also the index of the new part.
    const Size before = spotcount(parts);
    (void)PtrAndHand(&s, parts, sizeof s);  // checked below by the count
    if (MemError() != noErr || spotcount(parts) != before + 1) {
        // The part did not get into the list, so nothing else owns these pixels.
        DisposeHandle(pixels);
        return errnomemory;
    }
    // With 0 for send, a bitmap just made opens without the \"openPaint\" message.
    const SInt16 status = putupbits(parts, SInt16(before), 0);
    return status == 0 ? newbitmap : status;
}

// --- cursors and idle ---------------------------------------------------------------------------

void paintcurs(SInt16 tool, Point where) {
    const bool open = mainglobals.paintidx >= 0;
    // When no bitmap can be created, a point outside the open one gets the arrow instead of the
    // tool's cursor.
    if (!mainglobals.createpaint && open && !PtInRect(where, &mainglobals.paintbounds)) {
        if (!mainglobals.lockcursor) showthemecursor(kThemeArrowCursor);
        return;
    }
    if (mainglobals.lockcursor) return;
    auto resource = [](SInt16 id) {
        Handle h = GetResource(FOUR_CHAR_CODE("CURS"), id);
        Cursor c{};
        // A cursor resource that is missing or cannot be read is replaced by the cross.
        if (h && cursors::fromresource({derefread(h), std::size_t(GetHandleSize(h))}, c) == noErr)
            SetCursor(&c);
        else
            showthemecursor(kThemeCrossCursor);
    };
    switch (tool) {
        case 300: {
            // The brush as it paints, without a mask: it inverts what it is over.
            Cursor c{};
            const std::array<UInt8, 32> b = brushshape(mainglobals.brush);
            // Each cursor row is two bytes of the brush, the high one first: 0x12 and 0x34 make
            // 0x1234.
            for (int i = 0; i < 16; ++i) c.data[i] = UInt16((b[2 * i] << 8) | b[2 * i + 1]);
            c.hotSpot = Point{0, 0};
            SetCursor(&c);
            return;
        }
        case 312:
            if (open && mainglobals.rectsel && PtInRect(where, &mainglobals.selrect))
                showthemecursor(kThemeArrowCursor);
            else
                resource(1000);
            return;
        case 303:
            if (ptinlasso(mainglobals.paintspots, where)) showthemecursor(kThemeArrowCursor);
            else resource(1005);
            return;
        case 307: resource(1003); return;
        case 302: resource(1004); return;
        case 313: resource(1006); return;
        case 301: resource(1002); return;
        case 314: showthemecursor(kThemeIBeamCursor); return;
        default: showthemecursor(kThemeCrossCursor); return;
    }
}

void bmapidle() {
    const UInt32 now = TickCount();
    // nextime moves on only when something was drawn, so with no selection and no text each pass
    // goes through.
    if (mainglobals.paintidx < 0 || now < nextime) return;
    // A bitmap changed since the last pass is put down: its handler's status
    // goes nowhere from the idle pass.
    if (!paintintact()) {
        (void)putdownbmap();
        return;
    }
    // The steps are counted from the idle pass that made them: the ants
    // march every 8 ticks, the wait included.
    Delay(1, nullptr);
    GrafPtr window = windowport();
    if (!window) return;
    const Rect sel = mainglobals.selrect;
    if (mainglobals.rectsel) {
        {
            PortGuard guard(mainglobals.scratchport);
            restcolor();
            // The ants are drawn on a fresh copy in the scratch world, so they leave no mark on
            // the selection's pixels.
            CopyBits(GetPortBitMapForCopyBits(mainglobals.selport), GetPortBitMapForCopyBits(mainglobals.scratchport),
                     &sel, &sel, srcCopy, RgnHandle{});
            PenNormal();
            PenMode(patXor);
            PenPat(&mainglobals.antspat);
            FrameRect(&sel);
            PenNormal();
        }
        showbits(mainglobals.scratchport, sel);
        // Counted from the start of the pass: one begun at tick 100 lets the next run at 108.
        nextime = now + 8;
        nextants();
    }
    if (mainglobals.lassosel) {
        {
            PortGuard guard(mainglobals.scratchport);
            restcolor();
            const Rect b = mainglobals.paintbounds;
            CopyBits(GetPortBitMapForCopyBits(mainglobals.selport), GetPortBitMapForCopyBits(mainglobals.scratchport),
                     &b, &b, srcCopy, RgnHandle{});
            PenNormal();
            PenMode(notPatBic);
            PenPat(&mainglobals.antspat);
            // The ants fill the whole rectangle around the lasso; the mask below lets only the
            // lasso's shape reach the window.
            PaintRect(&sel);
            PenNormal();
        }
        {
            PortGuard guard(window);
            Pattern white;
            BackPat(GetQDGlobalsWhite(&white));
            restcolor();
            Rect r = sel;
            if (SectRect(&r, &mainglobals.paintbounds, &r))
                CopyMask(GetPortBitMapForCopyBits(mainglobals.scratchport),
                         GetPortBitMapForCopyBits(mainglobals.maskworld), GetPortBitMapForCopyBits(window), &r, &r,
                         &r);
        }
        nextime = now + 8;
        nextants();
    }
    if (mainglobals.painttexton && textworld) {
        Rect text{}, caret{};
        composetext(&text, &caret);
        // The rectangle of the new text may be smaller than that of the old one, so a change of
        // font, size or style shows the whole bitmap once to clear what was left.
        if (mainglobals.textsize != oldsize || mainglobals.textfont != oldfont ||
            mainglobals.textstyle != oldstyle) {
            oldsize = mainglobals.textsize, oldfont = mainglobals.textfont, oldstyle = mainglobals.textstyle;
            text = mainglobals.paintbounds;
        }
        showbits(textworld, text);
        // The caret can lie outside the text's rectangle, and with no text it is all there is, so
        // it is copied separately.
        if (!EmptyRect(&caret)) showbits(textworld, caret);
        nextime = now + GetCaretTime();
    }
}

// --- paint text -----------------------------------------------------------------------------------

void lowtext(SInt16 caret, Rect* textrect, Rect* caretrect) {
    TextFont(mainglobals.textfont);
    TextSize(mainglobals.textsize);
    TextFace(mainglobals.textstyle);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 lineheight = SInt16(info.ascent + info.descent + 1);
    const SInt16 x = mainglobals.textpoint.h;
    SInt16 baseline = mainglobals.textpoint.v;
    Rect all{baseline, x, baseline, x};
    std::string text;
    if (mainglobals.painttext)
        if (Handle h = TEGetText(mainglobals.painttext))
            text.assign(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
    // Alignment "full" (2) is laid out as left.
    const SInt16 align = mainglobals.textalign;
    auto place = [&](SInt16 w) -> SInt16 {
        if (align == 1) return SInt16(x - w / 2);
        if (align == -2 || align == 2) return x;
        return SInt16(x - w);
    };
    SInt16 w = 0;
    size_t start = 0;
    bool endsinreturn = false;
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        const bool hasreturn = end != std::string::npos;
        if (!hasreturn) end = text.size();
        w = TextWidth(text.data(), SInt16(start), SInt16(end - start));
        const SInt16 left = place(w);
        Rect line{SInt16(baseline - info.ascent), left, SInt16(baseline + info.descent), SInt16(left + w)};
        // One extra pixel on each side, so the fill and the area shown reach slightly past the
        // measured line.
        InsetRect(&line, -1, -1);
        if (mainglobals.filled) {
            fillcolorup();
            PaintRect(&line);
            PenNormal();
        }
        UnionRect(&all, &line, &all);
        PenNormal();
        pencolorup();
        // Only the pen's pattern and colours are wanted for text, so its size is put back.
        PenSize(1, 1);
        MoveTo(left, baseline);
        DrawText(text.data(), SInt16(start), SInt16(end - start));
        restcolor();
        PenNormal();
        baseline = SInt16(baseline + lineheight);
        start = hasreturn ? end + 1 : end;
        endsinreturn = hasreturn;
    }
    if (text.empty()) {
        w = 0;
    } else if (endsinreturn) {
        // After a closing return the baseline already stands on the new, empty line, and the caret
        // goes to its start.
        w = 0;
    } else {
        // The loop moved one line too far. For \"ab\\rc\" it advances twice, and this step back
        // puts the caret on the line of the c, with w still its width.
        baseline = SInt16(baseline - lineheight);
    }
    SInt16 left = x;
    // The caret stands at the line's right end: with x = 100 and w = 40 that is 120 centred and
    // 140 left-aligned. Right-aligned text ends at x itself.
    if (align == 1) left = SInt16(x - w / 2 + w);
    else if (align == -2 || align == 2) left = SInt16(x + w);
    Rect c{SInt16(baseline - info.ascent), left, SInt16(baseline + info.descent), SInt16(left + 1)};
    if (caret) {
        // Each call with a caret switches it between black on odd counts and white on even ones,
        // which makes it blink.
        ++textcount;
        Pattern p;
        if (textcount % 2) GetQDGlobalsBlack(&p);
        else GetQDGlobalsWhite(&p);
        restcolor();
        FillRect(&c, &p);
    }
    // Both rectangles are cut to the bitmap and come out empty when they lie outside it.
    SectRect(&all, &mainglobals.paintbounds, textrect);
    SectRect(&c, &mainglobals.paintbounds, caretrect);
}

void killtext() {
    if (!mainglobals.painttexton) return;
    // Cleared before the tests, so the text mode ends even when the bitmap is gone and the text
    // cannot be merged.
    mainglobals.painttexton = 0;
    if (!paintwhole() || !textworld) return;
    portup(mainglobals.paintport, 1, mainglobals.paintbits);
    const Rect b = mainglobals.paintbounds;
    {
        PortGuard guard(textworld);
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
        restcolor();
        CopyBits(GetPortBitMapForCopyBits(mainglobals.paintport), GetPortBitMapForCopyBits(textworld), &b, &b,
                 srcCopy, RgnHandle{});
        Rect text, caret;
        // Drawn without the caret, since this picture becomes part of the bitmap's pixels.
        lowtext(0, &text, &caret);
        restcolor();
        CopyBits(GetPortBitMapForCopyBits(textworld), GetPortBitMapForCopyBits(mainglobals.paintport), &b, &b,
                 srcCopy, RgnHandle{});
    }
    if (GrafPtr window = windowport()) {
        SetPort(window);
        drawbmap();
    }
}

SInt16 dotext(Handle parts, Point where) {
    // Any status but 0 ends the click, newbitmap included, so text starts only on a click in a
    // bitmap that was already there.
    if (SInt16 status = firstbits(parts, where)) return status;
    // The point is the baseline of the first line, 8 pixels below the click.
    mainglobals.textpoint = Point{SInt16(where.v + 8), where.h};
    mainglobals.paintchanged = 1;
    if (mainglobals.painttext) {
        // Text from an earlier click is selected from end to end and deleted, so each click starts
        // with none.
        TESetSelect(0, 32767, mainglobals.painttext);
        TEDelete(mainglobals.painttext);
    }
    mainglobals.painttexton = 1;
    mainglobals.msgselect = 1;
    if (!mainglobals.pluginhost && mainglobals.msgte) TEDeactivate(mainglobals.msgte);
    return 0;
}

void bmapkey(SInt16 character) {
    if (mainglobals.paintidx < 0) return;
    if (!paintintact()) {
        (void)putdownbmap();  // a key has no status to give back
        return;
    }
    mainglobals.paintchanged = 1;
    if (!mainglobals.painttexton) {
        // Without paint text only the backspace, character 8, does something: it clears the
        // selected bits.
        if (character == 8) clearbits();
        return;
    }
    // Characters 28 to 31 are the arrow keys. They are ignored because lowtext draws the caret
    // only at the end of the text.
    if (character >= 28 && character <= 31) return;
    if (!mainglobals.painttext || !textworld || !mainglobals.paintport) return;
    TEKey(character, mainglobals.painttext);
    Rect text{}, caret{};
    composetext(&text, &caret);
    // After a backspace the text's rectangle no longer covers the removed character, so the whole
    // bitmap is shown.
    showbits(textworld, character == 8 ? mainglobals.paintbounds : text);
}

// --- callback procedures -------------------------------------------------------------------------

// The same rule as the drawing of transparent bitmaps.
Boolean PpaintRTmatchproc(RGBColor* rgb, SInt32* position) { return PdrawRTmatchproc(rgb, position); }

void PpaintRTgathercom(SInt16 kind, SInt16, Handle) {
    if (kind == 12345) mainglobals.pastekind = 303;
}
