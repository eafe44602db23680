#include "card/cardwindow.h"

#include "card/anchoring.h"
#include "card/keys.h"
#include "card/mouse.h"
#include "card/painting.h"
#include "card/scrollbars.h"
#include "card/tools.h"
#include "foundation/callbacks.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "media/mediaservices.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/textedit.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/pens.h"
#include "render/selection.h"
#include "script/objread.h"
#include "script/context.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "shell/layering.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <utility>

namespace {

const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

// Puts back the working copy of the current window at the end of a scope.
class CurrentWindowGuard {
public:
    CurrentWindowGuard() : saved_(mainglobals.curwind) {}
    ~CurrentWindowGuard() { mainglobals.curwind = saved_; }
    CurrentWindowGuard(const CurrentWindowGuard&) = delete;
    CurrentWindowGuard& operator=(const CurrentWindowGuard&) = delete;

private:
    windloc saved_;
};

// Puts back the current port at the end of a scope.
class SavedPort {
public:
    SavedPort() { GetPort(&saved_); }
    ~SavedPort() { SetPort(saved_); }
    SavedPort(const SavedPort&) = delete;
    SavedPort& operator=(const SavedPort&) = delete;

private:
    GrafPtr saved_;
};

SInt16 portdepth(GrafPtr port) {
    PixMapHandle pm = port ? GetPortPixMap(port) : PixMapHandle{};
    return pm ? GetPixDepth(pm) : 32;
}

bool penvisible(GrafPtr port) { return port && GetPortPenVisibility(port) >= 0; }

// The part under a point of the card area: the card's parts from the topmost
// down (unless the background is edited), then the background's, and the
// open field of this window before either.
bool partunder(Point where, Handle* list, SInt16* index) {
    const windloc& w = mainglobals.curwind;
    if (mainglobals.fieldidx >= 0 && mainglobals.fieldwind == w.window &&
        ptinspot(mainglobals.fieldspots, mainglobals.fieldidx, where)) {
        *list = mainglobals.fieldspots;
        *index = mainglobals.fieldidx;
        return true;
    }
    if (!w.editback) {
        *index = topmostspot(w.cardspots, where);
        *list = w.cardspots;
        if (*index >= 0) return true;
    }
    *index = topmostspot(w.backspots, where);
    *list = w.backspots;
    return *index >= 0;
}

// The tick after which the next "mouseWithin" may go out.
UInt32 deltime = 0;

} // namespace

UInt32 mousewithindue() {
    const UInt32 within = deltime + 1;
    return SInt32(mainglobals.nexttrack - within) > 0 ? mainglobals.nexttrack : within;
}

namespace {

void track(Handle list, SInt16 index, UInt16 serial) {
    mainglobals.mousespot = index;
    mainglobals.mouselist = list;
    mainglobals.mousewind = mainglobals.curwind.window;
    mousbail = serial;
    objectcursor(mouseentertoken);
    (void)sendmous(mouseentertoken);  // a message of the event loop: its handler's errors were shown
}

void mousemoved(Point where) {
    UInt32 now = TickCount();
    if (SInt32(mainglobals.nexttrack - now) > 0) return;
    mainglobals.nexttrack = now + UInt32(mainglobals.trackticks);
    if (!mainglobals.lockcursor) curscase(where);
    if (!mainglobals.allowmousemessages || mainglobals.curwind.tool != 100) return;
    Rect interior;
    lowgetinterior(&interior);
    Handle list;
    SInt16 index = -1;
    if (!PtInRect(where, &interior) || !partunder(where, &list, &index)) {
        objectcursor(mouseleavetoken);
        (void)sendmous(mouseleavetoken);  // as above
        return;
    }
    if (mainglobals.mousespot < 0) {
        track(list, index, mainglobals.layerserial);
        return;
    }
    if (mainglobals.mousespot == index && mainglobals.mouselist == list &&
        mainglobals.mousewind == mainglobals.curwind.window) {
        if (mainglobals.allowmousewithin && SInt32(now - deltime) > 0) {
            deltime = now + 30;
            mousbail = mainglobals.layerserial;
            (void)sendmous(mousewithintoken);  // as above
        }
        return;
    }
    UInt16 serial = mainglobals.layerserial;
    objectcursor(mouseleavetoken);
    if (sendmous(mouseleavetoken) != 0 || mainglobals.layerserial != serial) return;
    track(list, index, serial);
}

void click(Point where) {
    WindowRef window = mainglobals.curwind.window;
    if (!mainglobals.lockcursor) curscase(where);
    lowclipdown();
    if (!IsWindowActive(window)) selectwindow(window);
    Point p = where;
    p.h = SInt16(p.h - GetControl32BitValue(mainglobals.curwind.hscroll));
    p.v = SInt16(p.v - GetControl32BitValue(mainglobals.curwind.vscroll));
    ControlRef control = 0;
    FindControl(p, window, &control);
    const windloc& w = mainglobals.curwind;
    if (control && (control == w.hscroll || control == w.vscroll)) {
        mainglobals.trackctl = control;
        TrackControl(control, p, PeditRTscrollcard);
        mainglobals.trackctl = 0;
        lowclipup();
        (void)cardsend(pstr("\014scrollWindow"), 0, window);  // a notification: its handler's errors were shown
        return;
    }
    if (!control) {
        for (ControlRef bar : {w.hscroll, w.vscroll}) {
            Rect bounds;
            if (bar && IsControlVisible(bar) && PtInRect(p, GetControlBounds(bar, &bounds))) return;
        }
    }
    lowclipup();
    interp().messages.sending = 1;
    mainglobals.clickloc = where;
    doerror(handletools(where, where, 0));
    interp().messages.sending = 0;
}

void resize(UInt32 arg) {
    windloc& w = mainglobals.curwind;
    lowrectbar();
    lowfixbar();
    SquashControls(&w);
    Rect port;
    InvalWindowRect(w.window, GetPortBounds(GetQDPort(), &port));
    Rect global;
    windtorect(w.window, &global);
    if (arg == 1) {
        SInt16 pen = GetPortPenVisibility(GetQDPort());
        (void)cardsend(pstr("\015presizeWindow"), 0, w.window);  // a notification: its handler's errors were shown
        while (GetPortPenVisibility(GetQDPort()) < pen) ShowPen();
        while (GetPortPenVisibility(GetQDPort()) > pen) HidePen();
    }
    if (arg != 0) resizespots(&mainglobals.curwind, 0, 0, 0);
    UnsquashDefaults(&mainglobals.curwind, 0);
    windrec record = windowrecord(mainglobals.curwind);
    record.rect = global;
    storewindowrecord(mainglobals.curwind, record);
    putwind(mainglobals.curwind.window, &mainglobals.curwind);
    noteerr(changevir(mainglobals.curwind.proj, mainglobals.curwind.windrec));
    lowrectbar();
    lowfixbar();
}

void idle() {
    // The caret of an open field, or of a text graphic being edited, blinks.
    if (mainglobals.fieldidx >= 0 && mainglobals.fieldwe) {
        UInt32 sleep = 0;
        WEIdle(&sleep, mainglobals.fieldwe);
    }
    if (mainglobals.graphidx >= 0 && mainglobals.graphte) {
        UInt32 sleep = 0;
        WEIdle(&sleep, mainglobals.graphte);
    }
    if (mainglobals.paintidx >= 0) bmapidle();
    UInt32 now = TickCount();
    if (SInt32(now - mainglobals.nextidle) >= 0) {
        mainglobals.nextidle = now + mainglobals.idleticks;
        (void)cardsend(pstr("\004idle"), 0, mainglobals.curwind.window);  // a notification: its handler's errors were shown
    }
}

// Clips to the current window's card area and answers what to draw: the
// whole area, or the part of it within three pixels of rect; false when
// that is empty.
bool editarea(const Rect* rect, Rect* area) {
    lowclipup();
    lowgetinterior(area);
    if (!rect) return true;
    Rect grown = *rect;
    InsetRect(&grown, -3, -3);
    return SectRect(&grown, area, area);
}

} // namespace

windrec windowrecord(const windloc& location) {
    if (!location.wind || GetHandleSize(location.wind) < Size(sizeof(windrec))) return windrec{};
    return loadrec<windrec>(deref(location.wind));
}

void storewindowrecord(const windloc& location, const windrec& record) {
    if (!location.wind || GetHandleSize(location.wind) < Size(sizeof(windrec))) return;
    storerec(deref(location.wind), record);
}

Point backgroundsize(const windloc& location) {
    if (!location.back || GetHandleSize(location.back) < Size(sizeof(backrec))) return Point{0, 0};
    backrec b = loadrec<backrec>(deref(location.back));
    return Point{SInt16(b.height), SInt16(b.width)};
}

void runedit(SInt16 code, UInt32 arg, WindowRef window) {
    if (code < actionredraw || code > actionmouse) return;
    if (!getwind(window, &mainglobals.curwind)) return;
    SetPort(GetWindowPort(window));
    switch (code) {
        case actionredraw:
            lowfixbar();
            UnsquashDefaults(&mainglobals.curwind, 0);
            drawcase(1);
            drawgrow(&mainglobals.curwind);
            if (mainglobals.moviecount) drawmovies(window);
            if (interp().find.wind && interp().find.wind == window) {
                PenStateGuard pen;
                PenNormal();
                ForeColor(blackColor);
                Rect found = interp().find.rect;
                FrameRect(&found);
            }
            break;
        case actionclick: click(parampoint(arg)); break;
        case actionmoved: resize(arg); break;
        case actionidle: idle(); break;
        case actionkey: (void)charcase(SInt32(arg)); break;  // the handler reported its own errors
        case actionmouse: mousemoved(parampoint(arg)); break;
        default: break;
    }
}

namespace {
// While imagedit composes the card in the offscreen world: the window's
// interior there. Only it is ever copied out of the world, so nothing
// beyond it is drawn (the world is as large as the screen).
const Rect* imagelimit = nullptr;
} // namespace

namespace {
// True when the card drawn into the port (the current window's) is to be
// composed in the offscreen world and copied: the world holds fewer bits a
// pixel than the window (the bufferMode property asked for them), so that
// the window shows the card in the world's colours, as a card change does.
// At the same depth both give the same pixels, and the card is drawn
// straight into the window.
bool throughworld(GrafPtr port) {
    const GWorldPtr world = GetOffScreenWorld();
    const WindowRef window = mainglobals.curwind.window;
    return world && port != GrafPtr(world) && IsValidWindowPtr(window) && port == GetWindowPort(window) &&
           !QDIsPortPictureBeingDefined(port) && GetOffScreenDepth() < portdepth(port);
}
} // namespace

bool copycardimage(const Rect& r) {
    GrafPtr port = GetQDPort();
    Rect bounds;
    GetPortBounds(port, &bounds);
    ScopedRgn clip;
    GetClip(clip);
    GWorldPtr world = nullptr;
    RgnHandle visible;
    imagedit(&world, &visible);
    if (visible) DisposeRgn(visible);
    // imagedit leaves the window's port in card coordinates clipped to the
    // card area: the caller's origin and clip come back.
    SetOrigin(bounds.left, bounds.top);
    SetClip(clip);
    if (!world) return false;
    // The world's first pixel is the card area's top-left corner.
    Rect interior, worldbounds, from = r;
    lowgetinterior(&interior);
    GetPortBounds(world, &worldbounds);
    OffsetRect(&from, SInt16(worldbounds.left - interior.left), SInt16(worldbounds.top - interior.top));
    // Copied as they are: a copy colours its pixels with the port's colours.
    DrawStateGuard colours;
    restcolor();
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &from, &r, srcCopy, RgnHandle{});
    return true;
}

void drawcase(SInt16 flush) {
    // The limit is for this drawing only, not for one it may lead to.
    const Rect* limit = std::exchange(imagelimit, nullptr);
    GrafPtr port = GetQDPort();
    if (!port || (flush && !penvisible(port))) return;
    if (!limit && throughworld(port)) {
        Rect interior;
        lowgetinterior(&interior);
        if (copycardimage(interior)) {
            if (flush) EconomyFlush(port, RgnHandle{});
            return;
        }
    }
    const windloc& w = mainglobals.curwind;
    ScopedRgn clip;
    GetClip(clip);
    Rect interior;
    lowgetinterior(&interior);
    if (limit && !SectRect(&interior, limit, &interior)) interior = Rect{};
    const Point size = backgroundsize(w);
    {
        DrawStateGuard state;
        PenNormal();
        ClipRect(&interior);
        const RGBColor black{0, 0, 0};
        drawbeyondcard(&interior, size.h, size.v, black);
    }
    if (!IsMetalWindow(w.window)) ClipRect(&interior);
    SquashControls(&w);
    if (flush) EconomyFlush(port, RgnHandle{});
    {
        DrawStateGuard state;
        SetThemeBackground(getheme(&w), portdepth(port), true);
        Rect back{0, 0, size.v, size.h}, area;
        if (SectRect(&back, &interior, &area)) myEraseRect(&area, &w);
        backspot(0);
        // No handles in a capture, nor in a picture being recorded.
        if (!mainglobals.capturing && !QDIsPortPictureBeingDefined(port)) {
            drawact(w.backspots);
            drawact(w.cardspots);
        }
    }
    if (IsValidWindowPtr(w.window)) SetPort(GetWindowPort(w.window));
    UnsquashDefaults(&w, 0);
    SetClip(clip);
}

void drawedit(const windloc* location, const Rect* rect) {
    if (!location || !location->window || !mainglobals.windcount) return;
    CurrentWindowGuard current;
    if (!getwind(location->window, &mainglobals.curwind)) return;
    WindowRef window = mainglobals.curwind.window;
    if (!IsValidWindowPtr(window)) return;
    SavedPort portguard;
    GrafPtr port = GetWindowPort(window);
    SetPort(port);
    Rect area;
    if (!editarea(rect, &area)) return;
    ScopedRgn savedvis, vis, arearegion, savedclip;
    GetPortVisibleRegion(port, savedvis);
    RectRgn(arearegion, &area);
    SectRgn(savedvis, arearegion, vis);
    SetPortVisibleRegion(port, vis);
    GetClip(savedclip);
    SetThemeBackground(getheme(&mainglobals.curwind), portdepth(port), true);
    ClipRect(&area);

    lockscreen();
    drawcase(1);
    drawmovies(window);
    unlockscreen();
    if (penvisible(port)) EconomyFlush(port, arearegion);

    SetClip(savedclip);
    drawgrow(&mainglobals.curwind);
    ValidWindowRect(window, &area);
    SetPortVisibleRegion(port, savedvis);
}

void draweditall() {
    if (!mainglobals.windlist) return;
    for (SInt16 i = SInt16(mainglobals.windcount - 1); i >= 0; --i) {
        if (i >= mainglobals.windcount) continue;
        windloc w = derefas<windloc>(mainglobals.windlist)[i];
        drawedit(&w, nullptr);
    }
}

void drawread(const objread* ref) {
    if (!ref) return;
    if (ref->kind == objpart && ref->partlist) {
        Rect bounds;
        calcspot(ref->partlist, ref->partindex, &bounds);
        drawedit(&ref->location, &bounds);
        return;
    }
    // Any other object shows over the whole card area.
    drawedit(&ref->location, nullptr);
}

void minidrawedit(const windloc* location, const Rect* rect) {
    if (!location || !location->window || !mainglobals.windcount) return;
    CurrentWindowGuard current;
    WindowRef window = location->window;
    if (!getwind(window, &mainglobals.curwind) || !IsValidWindowPtr(window)) return;
    SavedPort portguard;
    runedit(actionmoved, 1, window);
    if (!getwind(window, &mainglobals.curwind)) return;
    GrafPtr port = GetWindowPort(window);
    SetPort(port);
    Rect area;
    if (!editarea(rect, &area)) return;
    ScopedRgn savedclip;
    GetClip(savedclip);
    ClipRect(&area);
    drawcase(0);
    SetClip(savedclip);
    drawgrow(&mainglobals.curwind);
}

void imagedit(GWorldPtr* world, RgnHandle* region) {
    *world = GetOffScreenWorld();
    *region = NewRgn();
    const windloc& w = mainglobals.curwind;
    if (!*world || !IsValidWindowPtr(w.window)) return;
    GrafPtr windowport = GetWindowPort(w.window);
    SavedPort portguard;
    SetPort(windowport);
    lowclipup();
    Rect interior;
    lowgetinterior(&interior);
    ScopedRgn area;
    RectRgn(area, &interior);
    GetPortVisibleRegion(windowport, *region);
    SectRgn(*region, area, *region);
    // The offscreen takes the window's card coordinates for the drawing.
    SetPort(*world);
    Rect bounds;
    GetPortBounds(*world, &bounds);
    SetOrigin(interior.left, interior.top);
    ScopedRgn savedclip;
    GetClip(savedclip);
    SetClip(*region);
    imagelimit = &interior;
    drawcase(0);
    SetClip(savedclip);
    SetOrigin(bounds.left, bounds.top);
}

void drawframe(WindowRef window) {
    if (!mainglobals.windcount) return;
    CurrentWindowGuard current;
    if (!getwind(window, &mainglobals.curwind) || !IsValidWindowPtr(window)) return;
    SavedPort portguard;
    SetPort(GetWindowPort(window));
    lowrectbar();
    lowfixbar();
    drawcase(1);
    drawgrow(&mainglobals.curwind);
    if (mainglobals.moviecount) updatemovies(window);
}

void drawinval() {
    GrafPtr port = GetQDPort();
    WindowRef window = port ? GetWindowFromPort(port) : 0;
    if (!window) return;
    PenStateGuard pen;
    BeginUpdate(window);
    drawcase(1);
    EndUpdate(window);
}

void drawmovies(WindowRef window) {
    // Movies draw their own controllers; the card only asks for them.
    if (mainglobals.moviecount) updatemovies(window);
}

void drawgrow(const windloc* location) {
    if (!location || !IsValidWindowPtr(location->window)) return;
    const SInt16 style = SInt16(windowrecord(*location).short2);
    const bool metal = IsMetalWindow(location->window);
    if (style != windstylestandard && style != windstylescrolling && style != windstylepalette && !metal) return;
    GrafPtr port = GetQDPort();
    if (!port || GetWindowFromPort(port) != location->window) return;
    if (metal && (windowrecord(*location).flags & windresizable)) myDrawMetalGrow(location->window);
    modedown(location->window);
    Draw1Control(location->hscroll);
    Draw1Control(location->vscroll);
    modeup(location->window);
}

void lowclipup() {
    const windloc& w = mainglobals.curwind;
    SetOrigin(SInt16(GetControl32BitValue(w.hscroll)), SInt16(GetControl32BitValue(w.vscroll)));
    Rect interior;
    lowgetinterior(&interior);
    GrafPtr port = GetQDPort();
    if (!IsMetalWindow(w.window)) {
        ClipRect(&interior);
        return;
    }
    // A metal window keeps its clip and limits its visible region instead,
    // leaving out the grow box's corner of a resizable window.
    ScopedRgn vis;
    RectRgn(vis, &interior);
    if (windowrecord(w).flags & windresizable) {
        ScopedRgn corner;
        OpenRgn();
        MoveTo(SInt16(interior.right - 22), SInt16(interior.bottom + 2));
        LineTo(SInt16(interior.right + 2), SInt16(interior.bottom - 22));
        LineTo(SInt16(interior.right + 2), SInt16(interior.bottom + 2));
        LineTo(SInt16(interior.right - 22), SInt16(interior.bottom + 2));
        CloseRgn(corner);
        DiffRgn(vis, corner, vis);
    }
    SetPortVisibleRegion(port, vis);
}

void lowclipdown() {
    SetOrigin(0, 0);
    Rect bounds = GetOffScreenBounds();
    ClipRect(&bounds);
}

void lowgetinterior(Rect* interior) {
    GrafPtr port = GetQDPort();
    if (!port || !GetPortBounds(port, interior)) {
        *interior = Rect{};
        return;
    }
    if (windowrecord(mainglobals.curwind).short2 == windstylescrolling) {
        interior->bottom = SInt16(interior->bottom - mainglobals.sbarwidth);
        interior->right = SInt16(interior->right - mainglobals.sbarwidth);
    }
}

void clipup() {
    if (auto p = procof<callbacks::clipup>()) p();
    else lowclipup();
}

void clipdown() {
    if (auto p = procof<callbacks::clipdown>()) p();
    else lowclipdown();
}

void getinterior(Rect* interior) {
    if (auto p = procof<callbacks::cardinterior>()) p(interior);
    else lowgetinterior(interior);
}

void myEraseRect(const Rect* rect, const windloc* location) {
    const WindowRef window = location->window;
    if (mainglobals.drawingfield || !IsMetalWindow(window) || !portvalid(window)) {
        EraseRect(rect);
        return;
    }
    if (mainglobals.capturing) {
        // A capture of the card, which may be larger than the window, takes
        // the texture itself: there are no window pixels to copy.
        drawmetal(rect, RgnHandle(), IsWindowHilited(window));
        return;
    }
    Rect r = *rect, area;
    getinterior(&area);
    if (EqualRect(&r, &area)) InsetRect(&r, -1, -1);
    if (location->back && GetHandleSize(location->back) >= Size(sizeof(backrec))) {
        const backrec b = loadrec<backrec>(deref(location->back));
        r.right = SInt16(std::min<SInt32>(r.right, SInt32(b.width) + 1));
        r.bottom = SInt16(std::min<SInt32>(r.bottom, SInt32(b.height) + 1));
    }
    const CGrafPtr windowport = GetWindowPort(window);
    GrafPtr current;
    GetPort(&current);
    {
        PortGuard guard(windowport);
        drawmetal(&r, RgnHandle(), IsWindowHilited(window));
    }
    if (current != windowport) {
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        CopyBits(GetPortBitMapForCopyBits(windowport), GetPortBitMapForCopyBits(current), &r, &r, srcCopy, RgnHandle());
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
}
