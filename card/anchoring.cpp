// Anchoring of a window's parts when the window is resized.
#include "card/anchoring.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/sequence.h"
#include "card/textgraphics.h"
#include "commands/userprops.h"
#include "foundation/convert.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/userprops.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"
#include "shell/project.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Both names are Pascal strings whose first byte, in octal, is the length: \015 is 13 and \012 is
// 10. A changed name needs a changed count.
const UInt8 kreferencesize[] = "\015referenceSize";
const UInt8 kanchordata[] = "\012anchorData";

// strchr also finds the terminating zero of the list, so a zero byte has to be refused separately.
bool knowncode(char c) { return std::strchr("LTRBCSP-~", c) != nullptr && c != 0; }

// The numbers after '-' or '~': the first digits of the item, then ":m"
// directly after them.
void readnumbers(const UInt8* p, const UInt8* end, anchorcode* code) {
    while (p < end && !std::isdigit(*p)) ++p;
    SInt32 n = 0;
    // The cap is applied at each digit, so the product stays far inside 32 bits however many
    // digits follow. "-20:300" gives n = 20 and m = 300.
    for (; p < end && std::isdigit(*p); ++p) n = std::min<SInt32>(n * 10 + (*p - '0'), 32767);
    code->n = n;
    if (p < end && *p == ':') {
        SInt32 m = 0;
        for (++p; p < end && std::isdigit(*p); ++p) m = std::min<SInt32>(m * 10 + (*p - '0'), 32767);
        code->m = m;
    }
}

// Division truncates toward zero, and a zero reference size leaves x unscaled instead of dividing
// by zero. With x = 50, ref = 200 and cur = 300 the result is 75.
SInt32 scale(SInt32 x, SInt32 ref, SInt32 cur) { return ref ? x * cur / ref : x; }

SInt16 clamp16(SInt32 x) { return SInt16(std::clamp<SInt32>(x, -32768, 32767)); }

// A user property of the object as text; false when it has none.
bool readprop(objread* ref, ConstStr255Param name, std::vector<UInt8>* out) {
    fred value{};
    // The value is disposed below whether or not it converts to text; a failed conversion also
    // returns false.
    if (lowuserprop(ref, name, &value) != 0) return false;
    Handle text;
    bool ok = false;
    if (fredtonewh(&value, &text) == 0) {
        const auto* p = derefread(text);
        // The bytes are copied out because the handle is disposed on the next line.
        out->assign(p, p + GetHandleSize(text));
        DisposeHandle(text);
        ok = true;
    }
    disposfred(&value);
    return ok;
}

// Sets "referenceSize" of the card or background to the size, defining it
// when it is missing; the owner's record is marked changed.
void setreference(objread* ref, Point size) {
    char text[32];
    // Width comes first in the text, although a Point holds v before h.
    std::snprintf(text, sizeof text, "%d,%d", int(size.h), int(size.v));
    (void)lowdefine(ref, kreferencesize, tkdefine);
    fred value{};
    if (textonewfred(text, &value) == 0) {
        (void)lowsetuserprop(ref, kreferencesize, &value);
        disposfred(&value);
    }
}

// Moves the parts of one list by their rules; true when a part moved.
bool adjustlist(const windloc& w, Handle list, bool back, Point ref, Point cur) {
    const Size count = spotcount(list);
    std::vector<Rect> before;
    try {
        before.reserve(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Every rectangle is saved before the first part moves, so that a '~' edge can measure the gap
    // it had to its neighbour.
    for (Size i = 0; i < count; ++i) before.push_back(getspot(list, i).rect);
    // Finds a part by id and gives both its saved rectangle and the one now in the list. For a
    // part not yet moved the two are equal.
    const anchorlookup lookup = [&](SInt32 id, Rect* was, Rect* now) {
        for (Size i = 0; i < count; ++i) {
            const spot s = getspot(list, i);
            if (SInt32(s.id) != id) continue;
            *was = before[std::size_t(i)];
            *now = s.rect;
            return true;
        }
        return false;
    };
    bool moved = false;
    // Parts are handled from last to first, so a '~' edge follows the move of a neighbour with a
    // higher index. A neighbour with a lower index has not been handled yet, and the edge then
    // keeps its place.
    for (Size i = count - 1; i >= 0; --i) {
        objread part{};
        part.kind = objpart;
        part.location = w;
        part.partlist = list;
        part.partindex = SInt16(i);
        part.partowner = UInt32(back ? w.backrec : w.cardrec);
        std::vector<UInt8> text;
        if (!readprop(&part, kanchordata, &text)) continue;
        anchorcode codes[4];
        // A part without anchor data, or with data that can't be read, is left alone.
        if (!readanchors(text.data(), Size(text.size()), codes)) continue;
        const spot s = getspot(list, i);
        const Rect r = anchoredrect(codes, s.rect, ref, cur, lookup);
        if (std::memcmp(&r, &s.rect, sizeof r) == 0) continue;
        mapspot(list, SInt16(i), &r, s.style == 108 ? 1 : 0);
        moved = true;
    }
    return moved;
}

} // namespace

// Reads the codes in the order left, top, right, bottom. On false the array may be partly filled
// and must not be used.
bool readanchors(const UInt8* text, Size length, anchorcode codes[4]) {
    for (int i = 0; i < 4; ++i) codes[i] = anchorcode{};
    // Edges without a code stay where they are.
    codes[0].code = 'L', codes[1].code = 'T', codes[2].code = 'L', codes[3].code = 'T';
    if (!text || length <= 0) return false;
    const UInt8* end = text + length;
    // Text of exactly four bytes is taken as one letter per edge, such as "LTRB"; '-' and '~' get
    // no numbers in this form. Any other length is read as items between commas.
    if (length == 4) {
        for (int i = 0; i < 4; ++i) {
            const char c = char(std::toupper(text[i]));
            if (!knowncode(c)) return false;
            codes[i].code = c;
        }
    } else {
        const UInt8* p = text;
        for (int i = 0; i < 4 && p < end; ++i) {
            while (p < end && *p == ' ') ++p;
            // The first item also ends at a space, tab or return, so "L T,R,B" reads as four
            // codes. An empty item keeps the edge's default.
            const UInt8* start = p;
            while (p < end && *p != ',' && !(i == 0 && (*p == ' ' || *p == '\r' || *p == '\t'))) ++p;
            if (start < p) {
                const char c = char(std::toupper(*start));
                if (!knowncode(c)) return false;
                codes[i].code = c;
                if (c == '-' || c == '~') readnumbers(start + 1, p, &codes[i]);
            }
            if (p < end) ++p;
        }
    }
    // Left and right take horizontal codes, top and bottom vertical ones.
    for (int i = 0; i < 4; ++i) {
        const char c = codes[i].code;
        // Even indexes are left and right, odd ones top and bottom. C, S, P, '-' and '~' fit
        // either axis.
        if ((i % 2 == 0 && (c == 'T' || c == 'B')) || (i % 2 == 1 && (c == 'L' || c == 'R'))) return false;
    }
    return true;
}

// Works out the new rectangle from the old one and the two window sizes. On each axis the low edge
// is settled first, then the high edge, whose rule may depend on the low edge's code or even
// replace its result.
Rect anchoredrect(const anchorcode codes[4], Rect own, Point ref, Point cur, const anchorlookup& lookup) {
    // Horizontal edges then vertical ones, by the same rules: axis 0 works on
    // left/right with widths, axis 1 on top/bottom with heights.
    SInt32 out[4] = {own.left, own.top, own.right, own.bottom};
    for (int axis = 0; axis < 2; ++axis) {
        const int lo = axis == 0 ? 0 : 1, hi = axis == 0 ? 2 : 3;
        const SInt32 first = axis == 0 ? own.left : own.top, last = axis == 0 ? own.right : own.bottom;
        const SInt32 refsize = axis == 0 ? ref.h : ref.v, cursize = axis == 0 ? cur.h : cur.v;
        const SInt32 size = last - first;
        const SInt32 scaledfirst = scale(first, refsize, cursize), scaledlast = scale(last, refsize, cursize);
        const auto neighbour = [&](SInt32 id, SInt32* beforelo, SInt32* beforehi, SInt32* nowlo, SInt32* nowhi) {
            Rect was{}, now{};
            if (!lookup || !lookup(id, &was, &now)) return false;
            *beforelo = axis == 0 ? was.left : was.top;
            *beforehi = axis == 0 ? was.right : was.bottom;
            *nowlo = axis == 0 ? now.left : now.top;
            *nowhi = axis == 0 ? now.right : now.bottom;
            return true;
        };
        SInt32 a = first, b = last;
        const anchorcode& c1 = codes[lo];
        switch (c1.code) {
        // Keeps the distance to the far side: with first = 300 and the window going from 400 to
        // 500, a = 500 - (400 - 300) = 400.
        case 'R': case 'B': a = cursize - (refsize - first); break;
        // Keeps the offset from the middle of the window: the same numbers give 250 - (200 - 300)
        // = 350.
        case 'C': a = cursize / 2 - (refsize / 2 - first); break;
        case 'S': a = scaledfirst; break;
        case 'P': case '-': {
            // Keeps the size and centres the part on its scaled midpoint. A part at 100 to 200 in
            // a window going from 400 to 800 has midpoint 300 and lands at 250 to 350.
            a = (scaledfirst + scaledlast) / 2 - size / 2;
            if (c1.code == '-') {
                // n is the least position and m the greatest, with m = 0 for no upper limit. m is
                // applied last, so it wins if the two conflict.
                a = std::max(a, c1.n);
                if (c1.m) a = std::min(a, c1.m);
            }
            b = a + size;
            break;
        }
        case '~': {
            SInt32 blo, bhi, nlo, nhi;
            // Keeps the gap to the neighbour's far edge: if that edge goes from 100 to 150, a part
            // starting at 110 starts at 160. Without the neighbour the edge is scaled.
            a = neighbour(c1.n, &blo, &bhi, &nlo, &nhi) ? nhi + (first - bhi) : scaledfirst;
            break;
        }
        default: break;
        }
        // These two codes have already placed the high edge, so L, T or P there must leave b as it
        // is.
        const bool centred = c1.code == 'P' || c1.code == '-';
        const anchorcode& c2 = codes[hi];
        switch (c2.code) {
        case 'L': case 'T': b = centred ? b : last; break;
        case 'R': case 'B': b = cursize - (refsize - last); break;
        case 'C': b = cursize / 2 + (last - refsize / 2); break;
        case 'S': b = scaledlast; break;
        case 'P': break;
        case '-': {
            // Here n is the least margin to the far side and m the greatest. With size 100, start
            // 250, cursize 300 and n = 20, b = min(350, 280) = 280.
            b = std::min((centred ? a : scaledfirst) + size, cursize - c2.n);
            if (c2.m) b = std::max(b, cursize - c2.m);
            // The low edge follows to keep the size, replacing whatever its own code gave.
            a = b - size;
            break;
        }
        case '~': {
            SInt32 blo, bhi, nlo, nhi;
            // The mirror of the low edge's rule: the gap is kept to the neighbour's near edge.
            b = neighbour(c2.n, &blo, &bhi, &nlo, &nhi) ? nlo - (blo - last) : scaledlast;
            break;
        }
        default: break;
        }
        out[lo] = a;
        out[hi] = b;
    }
    // Rect is ordered top, left, bottom, right, while out is left, top, right, bottom.
    return Rect{clamp16(out[1]), clamp16(out[0]), clamp16(out[3]), clamp16(out[2])};
}

// mode 0 takes both lists, 1 the background's and 2 the card's. recordonly stops the ordinary
// adjustment but still records a missing reference size; the force bits, 1 for background and 2
// for card, adjust a list regardless.
void resizespots(windloc* location, SInt16 mode, SInt16 recordonly, SInt16 force) {
    if (!location || !location->back || !location->wind) return;
    windloc& w = *location;
    // The records are loaded whole, so handles too small to hold them are turned away first.
    if (GetHandleSize(w.back) < Size(sizeof(backrec)) || GetHandleSize(w.wind) < Size(sizeof(windrec))) return;
    // The window's own size when it is open: while it is being resized its
    // record still holds the rectangle it had.
    Rect wr = loadrec<windrec>(derefread(w.wind)).rect;
    if (IsValidWindowPtr(w.window)) GetWindowPortBounds(w.window, &wr);
    const Point cur{SInt16(wr.bottom - wr.top), SInt16(wr.right - wr.left)};
    backrec b = loadrec<backrec>(derefread(w.back));
    const bool autoresize = b.long2 & 0x2, autobacksize = b.long2 & 0x4;
    if (!autoresize && !autobacksize) return;
    if (autobacksize) {
        // A card scroll bar takes its width from the background only while
        // it shows: a window without them has its bars hidden, not missing.
        b.width = UInt16(std::max(0, cur.h - (barshown(w.vscroll) ? mainglobals.sbarwidth : 0)));
        b.height = UInt16(std::max(0, cur.v - (barshown(w.hscroll) ? mainglobals.sbarwidth : 0)));
        storerec(deref(w.back), b);
        noteerr(changevir(w.proj, w.backrec));
        if (!autoresize) return;
    }

    struct listjob {
        bool back;
        bool adjust = false;
        Point ref{};
    };
    std::vector<listjob> jobs;
    if (mode == 0 || mode == 1) jobs.push_back({true});
    if (mode == 0 || mode == 2) jobs.push_back({false});
    bool any = false;
    for (listjob& job : jobs) {
        objread owner{};
        owner.kind = job.back ? objback : objcard;
        owner.location = w;
        std::vector<UInt8> text;
        const Handle list = job.back ? w.backspots : w.cardspots;
        bool existed = readprop(&owner, kreferencesize, &text);
        // Without a stored reference there is nothing to measure from, so this call only records
        // the present size, and parts first move at a later resize unless forced.
        if (!existed) setreference(&owner, cur);
        // An unreadable or 0,0 reference counts as the current size, which makes the difference
        // zero.
        if (!existed || !readsizetext(text.data(), Size(text.size()), &job.ref) || (job.ref.h == 0 && job.ref.v == 0))
            job.ref = cur;
        job.adjust = list && spotcount(list) > 0 && !recordonly && existed && (job.ref.h != cur.h || job.ref.v != cur.v);
        if (force & (job.back ? 1 : 2)) job.adjust = true;
        any = any || job.adjust;
    }
    if (!any) return;

    // Parts move only in their saved state.
    (void)putawaymodes();
    if (mainglobals.fieldwind == w.window) (void)putdownfield();
    const windloc saved = mainglobals.curwind;
    const bool current = saved.window == w.window;
    // The loop below takes its lists from curwind, so another window has to stand in there while
    // its parts move.
    if (!current) mainglobals.curwind = w;
    GrafPtr port = GetQDPort();
    if (IsValidWindowPtr(w.window)) {
        SetPort(GetWindowPort(w.window));
        Rect whole;
        InvalWindowRect(w.window, GetWindowPortBounds(w.window, &whole));
    }
    for (const listjob& job : jobs) {
        if (!job.adjust) continue;
        const windloc& now = mainglobals.curwind;
        // The list is fetched again from curwind, not kept from the first pass, since modes and
        // the field were put away in between.
        const Handle list = job.back ? now.backspots : now.cardspots;
        bool moved = false;
        if (list) {
            lowclipup();
            moved = adjustlist(now, list, job.back, job.ref, cur);
            lowclipdown();
        }
        // The rectangles now belong to the new size, so it becomes the next reference. Otherwise a
        // resize from 400 to 500 and then to 600 would apply the first step twice. This holds even
        // if no part moved.
        if (moved || job.ref.h != cur.h || job.ref.v != cur.v) {
            objread owner{};
            owner.kind = job.back ? objback : objcard;
            owner.location = now;
            setreference(&owner, cur);
        }
    }
    if (!current) {
        w = mainglobals.curwind;
        mainglobals.curwind = saved;
    }
    if (port) SetPort(port);
}
