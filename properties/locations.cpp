// Locations and rectangles: getloc and getrect, the location words, and the
// getter and setter of the location properties.
#include "properties/locations.h"

#include "card/anchoring.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "commands/move.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

SInt16 intof(fred* value, SInt32* n) {
    const SInt16 err = fredtolong(value, n);
    disposfred(value);
    return err;
}

// A polygon record of the points ({v, h} each, as getloclist gives them):
// size, bounding box, then the first 8189 points; a single point is given
// twice.
Handle newpolygon(Handle list) {
    const Point* given = derefas<Point>(list);
    std::vector<Point> points(given, given + std::min<Size>(GetHandleSize(list) / Size(sizeof(Point)), 8189));
    if (points.size() == 1) points.push_back(points[0]);
    Rect box{points[0].v, points[0].h, points[0].v, points[0].h};
    for (const Point& p : points) {
        box.top = std::min(box.top, p.v);
        box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v);
        box.right = std::max(box.right, p.h);
    }
    const Size size = polygonHeaderSize + Size(points.size() * sizeof(Point));
    Handle poly = NewHandle(size);
    if (!poly) return poly;
    const SInt16 declared = SInt16(size);
    std::memcpy(deref(poly), &declared, 2);
    std::memcpy(deref(poly) + 2, &box, sizeof box);
    std::memcpy(deref(poly) + polygonHeaderSize, points.data(), points.size() * sizeof(Point));
    return poly;
}

SInt16 pointtofred(SInt32 h, SInt32 v, fred* value) {
    Handle out{};
    if (SInt16 err = loctonewh(SInt16(h), SInt16(v), &out)) return err;
    return givehandtofred(out, value) ? errnomemory : 0;
}

bool ispointword(UInt16 w) {
    return w == tkloc || w == tktopleft || w == tktopright || w == tkbottomleft || w == tkbotright;
}

// The value of a location word: a rectangle, a point or a number, which
// must end the statement.
struct wordvalue {
    Rect rect{};
    SInt32 h = 0, v = 0, n = 0;
};

SInt16 readwordvalue(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word, wordvalue* out) {
    SInt32 used = 0;
    if (word == tkrect) {
        if (SInt16 err = getrect(h, tokens, text, vars, &used, &out->rect)) return err;
    } else if (ispointword(word)) {
        if (SInt16 err = getloc(h, tokens, text, vars, &used, &out->h, &out->v)) return err;
    } else {
        fred f{};
        if (SInt16 err = expression(h, tokens, text, vars, &used, &f)) return err;
        if (SInt16 err = intof(&f, &out->n)) return err;
    }
    return tokens[used].token == tkendofline ? 0 : errextrawords;
}

// A window: its stored rectangle changed by the word, limited to the
// offscreen buffer and its background; width and height keep the old
// centre with the limited extent. An open window is moved and sized.
SInt16 setwindowrect(objread& ref, UInt16 word, const Rect& value, SInt32 ph, SInt32 pv, SInt32 n) {
    windloc& w = ref.location;
    if (!w.wind) return errsyntax;
    windrec rec = loadrec<windrec>(derefread(w.wind));
    const Rect old = rec.rect;
    Rect r = old;
    if (word == tkrect) r = value;
    else makearect(word, ph, pv, n, &r);
    if (r.bottom <= r.top || r.right <= r.left) return erremptyrect;
    limitrect(&r);
    limitrectoback(&r, &w);
    if (word == tkwidth) {
        const SInt16 extent = SInt16(r.right - r.left);
        r.left = SInt16(((old.left + old.right) >> 1) - (extent >> 1));
        r.right = SInt16(r.left + extent);
    } else if (word == tkheight) {
        const SInt16 extent = SInt16(r.bottom - r.top);
        r.top = SInt16(((old.top + old.bottom) >> 1) - (extent >> 1));
        r.bottom = SInt16(r.top + extent);
    }
    rec.rect = r;
    storerec(deref(w.wind), rec);
    if (w.proj) noteerr(changevir(w.proj, w.windrec));
    if (w.window && IsValidWindowPtr(w.window)) {
        rectowind(&r, w.window);
        resizespots(&w, 0, 0, 0);
        drawframe(w.window);
    }
    return 0;
}

// [the] msg|message [wd|wind|window|box] at the tokens: the count of
// tokens, 0 when they name no message box.
SInt32 messageboxform(const atom* tokens) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (tokens[at].token != tkmessage) return 0;
    ++at;
    if (tokens[at].token == tkwindow || tokens[at].token == tkbox) ++at;
    return at;
}

} // namespace

SInt16 rectoresult(UInt16 word, const Rect* r, fred* value) {
    const SInt32 l = r->left, t = r->top, rt = r->right, b = r->bottom;
    switch (word) {
    case tkloc: return pointtofred((l + rt) >> 1, (t + b) >> 1, value);
    case tkbottomleft: return pointtofred(l, b, value);
    case tkbotright: return pointtofred(rt, b, value);
    case tktopleft: return pointtofred(l, t, value);
    case tktopright: return pointtofred(rt, t, value);
    case tkrect: {
        Str255 s;
        Handle out = NewHandle(0);
        if (!out) return errnomemory;
        for (SInt32 n : {l, t, rt, b}) {
            if (GetHandleSize(out)) (void)PtrAndHand(",", out, 1);  // short of memory the value is cut
            longtostring(n, s);
            (void)PtrAndHand(s + 1, out, s[0]);  // short of memory the value is cut
        }
        return givehandtofred(out, value) ? errnomemory : 0;
    }
    case tkbottom: return longtonewfred(b, value);
    case tkleft: return longtonewfred(l, value);
    case tkright: return longtonewfred(rt, value);
    case tktop: return longtonewfred(t, value);
    case tkheight: return longtonewfred(SInt16(b - t), value);
    case tkwidth: return longtonewfred(SInt16(rt - l), value);
    default: return 0;
    }
}

void makearect(UInt16 word, SInt32 h, SInt32 v, SInt32 n, Rect* r) {
    const SInt16 H = SInt16(r->bottom - r->top), W = SInt16(r->right - r->left);
    SInt32 l = r->left, t = r->top, rt = r->right, b = r->bottom;
    switch (word) {
    case tktopleft: l = h, t = v, rt = h + W, b = v + H; break;
    case tktopright: rt = h, t = v, l = h - W, b = v + H; break;
    case tkbottomleft: l = h, b = v, rt = h + W, t = v - H; break;
    case tkbotright: rt = h, b = v, l = h - W, t = v - H; break;
    case tkloc:
        t = SInt16(v - (H >> 1)), b = t + H;
        l = SInt16(h - (W >> 1)), rt = l + W;
        break;
    case tktop: t = n, b = n + H; break;
    case tkbottom: b = n, t = n - H; break;
    case tkleft: l = n, rt = n + W; break;
    case tkright: rt = n, l = n - W; break;
    case tkheight: t = SInt16(((t + b) >> 1) - (n >> 1)), b = t + n; break;
    case tkwidth: l = SInt16(((l + rt) >> 1) - (n >> 1)), rt = l + n; break;
    default: break;
    }
    r->left = SInt16(l), r->top = SInt16(t), r->right = SInt16(rt), r->bottom = SInt16(b);
}

namespace props {

SInt16 proploc(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    const UInt16 word = tokens[at].token;
    if (tokens[at + 1].token == tkof) {
        if (const SInt32 box = messageboxform(tokens + at + 2)) {
            Rect r{};
            windtorect(mainglobals.msgwind, &r);
            *count = at + 2 + box;
            return rectoresult(word, &r, value);
        }
    }
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    Rect r{};
    switch (ref.kind) {
    case objpart:
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        r = loadentry<spot>(ref.partlist, ref.partindex).rect;
        break;
    case objback: {
        if (!ref.location.back) return errsyntax;
        const backrec b = loadrec<backrec>(derefread(ref.location.back));
        r = Rect{0, 0, SInt16(b.height), SInt16(b.width)};
        break;
    }
    case objwind:
        if (ref.location.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
        if (!ref.location.wind) return errsyntax;
        r = loadrec<windrec>(derefread(ref.location.wind)).rect;
        break;
    default: return errsyntax;
    }
    held.release();
    return rectoresult(word, &r, value);
}

SInt16 setpoints(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    spot part{};
    Rect before{};
    {
        heldref first;
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &first.ref, 1)) return err;
        first.held = true;
        const objread& ref = first.ref;
        if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 ||
            ref.partindex >= entrycount<spot>(ref.partlist))
            return errnopart;
        part = loadentry<spot>(ref.partlist, ref.partindex);
        calcspot(ref.partlist, ref.partindex, &before);
    }
    Handle polygon{};
    Rect r{};
    SInt32 used = 0;
    if (part.style == 103) {
        // The first two items are the start, the last two the end; what
        // follows them is not looked at.
        if (SInt16 err = getrect(h, tokens + at, text, vars, &used, &r)) return err;
        const Point start{r.top, r.left}, end{r.bottom, r.right};
        setspotline(part, start, end);
        Pt2Rect(start, end, &r);
    } else if (part.style == stylepolygon || part.style == stylepolybutton) {
        Handle list{};
        if (SInt16 err = getloclist(h, tokens + at, text, vars, &used, &list)) return err;
        HandleGuard listguard(list);
        if (tokens[at + used].token != tkendofline) return errextrawords;
        polygon = newpolygon(list);
        if (!polygon) return errnomemory;
        r = loadrec<Rect>(derefread(polygon) + 2);
    } else {
        return errnopoints;
    }
    HandleGuard polyguard(polygon);
    heldref held;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
        return errnopart;
    spot now = loadentry<spot>(ref.partlist, ref.partindex);
    now.rect = r;
    if (part.style == 103) {
        setspotline(now, spotlinestart(part), spotlineend(part));
    } else if (polygon) {
        if (Handle shape = now.contents) {
            swaphandle(shape, polygon);
        } else {
            now.contents = polygon;
            polyguard.release();
        }
    }
    storeentry(ref.partlist, ref.partindex, now);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    if (spotshown(now) && showsref(ref)) {
        Rect after{}, both{};
        calcspot(ref.partlist, ref.partindex, &after);
        UnionRect(&before, &after, &both);
        drawedit(&ref.location, &both);
    }
    return 0;
}

SInt16 setloc(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    SInt32 at = 0;
    const SInt32 the = tokens[0].token == tkthe ? 1 : 0;
    if (tokens[the + 1].token == tkof) {
        if (const SInt32 box = messageboxform(tokens + the + 2)) {
            // The message box: moved and sized to the new rectangle.
            at = the + 2 + box;
            if (tokens[at].token != tkto) return errnoto;
            ++at;
            wordvalue v;
            if (SInt16 err = readwordvalue(h, tokens + at, text, vars, word, &v)) return err;
            Rect r{};
            windtorect(mainglobals.msgwind, &r);
            if (word == tkrect) r = v.rect;
            else makearect(word, v.h, v.v, v.n, &r);
            if (r.bottom <= r.top || r.right <= r.left) return erremptyrect;
            if (mainglobals.msgwind && IsValidWindowPtr(mainglobals.msgwind)) {
                rectowind(&r, mainglobals.msgwind);
                // Its frame is kept on the screen, moved there even when it
                // is larger.
                (void)ConstrainWindowToScreen(mainglobals.msgwind, kWindowStructureRgn,
                                              kWindowConstrainMoveRegardlessOfFit, nullptr,
                                              nullptr);  // the window was found valid
            }
            return 0;
        }
        const SInt32 cursor = the + 2 + (tokens[the + 2].token == tkthe ? 1 : 0);
        if (tokens[cursor].token == tkcursor) {
            // The mouse pointer: only its location can be set.
            at = cursor + 1;
            if (tokens[at].token != tkto) return errnoto;
            ++at;
            wordvalue v;
            if (SInt16 err = readwordvalue(h, tokens + at, text, vars, word, &v)) return err;
            if (word != tkloc) return errcantset;
            const Point where{SInt16(v.v), SInt16(v.h)};
            if (velhost::Host* host = velhost::current()) host->warppointer(where);
            else velinput::warp(where);
            return 0;
        }
    }
    {
        objread trial{};
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 0)) return err;
    }
    // The value, read before the object's records are taken.
    wordvalue v;
    if (SInt16 err = readwordvalue(h, tokens + at, text, vars, word, &v)) return err;
    const SInt32 ph = v.h, pv = v.v, n = v.n;
    const Rect value = v.rect;
    heldref held;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind == objwind) {
        if (ref.location.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
        return setwindowrect(ref, word, value, ph, pv, n);
    }
    if (ref.kind != objpart) return errsyntax;
    auto inlist = [&] {
        return ref.partlist && ref.partindex >= 0 && ref.partindex < entrycount<spot>(ref.partlist);
    };
    if (!inlist()) return errnopart;
    // The new rectangle of the part as it is; empty is refused but for lines
    // and, through loc or rect, polygons.
    Rect r{};
    spot part{};
    auto newrect = [&]() -> SInt16 {
        part = loadentry<spot>(ref.partlist, ref.partindex);
        r = part.rect;
        if (word == tkrect) r = value;
        else makearect(word, ph, pv, n, &r);
        const bool line = part.style == 103, polygon = part.style == 104 || part.style == 202;
        const bool empty = r.bottom <= r.top || r.right <= r.left;
        if (empty && !line) {
            const bool polygonok =
                polygon && (word == tkloc || (word == tkrect && r.bottom >= r.top && r.right >= r.left));
            if (!polygonok) return erremptyrect;
        }
        return 0;
    };
    if (SInt16 err = newrect()) return err;
    if (part.style == stylebitmap && readisbmap(&ref)) {
        // The bitmap being painted is put down first: its paint session holds
        // the pixels and bounds of the rectangle it is leaving. The
        // "closePaint" handler may change anything, so the object is found
        // again.
        held.release();
        if (SInt16 err = putdownbmap()) return err;
        again = 0;
        if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
        held.held = true;
        if (ref.kind != objpart) return errsyntax;
        if (!inlist()) return errnopart;
        if (SInt16 err = newrect()) return err;
    }
    // A bitmap gets a pixel buffer of its new size: the memory for it is
    // asked for first, and a bitmap that could not get it keeps its old
    // rectangle and pixels.
    const bool bitmap = part.style == stylebitmap;
    if (bitmap) {
        SInt32 size = 0, rowbytes = 0;
        calcsizewidth(&r, &size, &rowbytes, spotcolorflag(part) ? 8 : 1);
        if (nomemory(std::int64_t(rowbytes) * (SInt32(r.bottom) - r.top))) return errnomemory;
    }
    Rect before{};
    calcspot(ref.partlist, ref.partindex, &before);
    mapspot(ref.partlist, ref.partindex, &r, 1);
    if (bitmap) {
        const Rect now = loadentry<spot>(ref.partlist, ref.partindex).rect;
        if (!EqualRect(&now, &r)) return errnomemory;
    }
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    // A text graphic being edited is put down before it is drawn at its new
    // place, so that its editing record's drawing stays nowhere behind.
    if (readisgraph(&ref)) putdowngraph();
    const bool shows = spotshown(part) && showsref(ref);
    if (shows) {
        Rect after{};
        calcspot(ref.partlist, ref.partindex, &after);
        if (!EqualRect(&before, &after)) {
            Rect both{};
            UnionRect(&before, &after, &both);
            drawedit(&ref.location, &both);
        }
    }
    if (!readisfield(&ref)) return 0;
    // The field being edited is put away and drawn at its new place, while
    // its card is still the one shown (closeField may have gone elsewhere).
    const WindowRef window = ref.location.window;
    const SInt32 card = ref.location.cardrec;
    const Handle list = ref.partlist;
    const SInt16 index = ref.partindex;
    held.release();
    const SInt16 status = putdownfield();
    windloc now{};
    if (shows && getwind(window, &now) && now.cardrec == card && (list == now.cardspots || list == now.backspots) &&
        index < spotcount(list)) {
        Rect after{};
        calcspot(list, index, &after);
        drawedit(&now, &after);
    }
    return status;
}

} // namespace props
