// The mouse wheel in card windows.
#include "card/wheel.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldscrollbar.h"
#include "card/mouse.h"
#include "card/scrollbars.h"
#include "card/sessionpart.h"
#include "commands/findservices.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/hittest.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/path.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "shell/handlers.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>

namespace {

// Steps by the modifier keys: plain, option, command, both.
SInt32 bymodifiers(UInt16 modifiers, SInt32 plain, SInt32 option, SInt32 command, SInt32 both) {
    const bool opt = modifiers & optionKey, cmd = modifiers & cmdKey;
    return opt && cmd ? both : cmd ? command : opt ? option : plain;
}

std::array<UInt8, 256> message(const char* text) {
    std::array<UInt8, 256> s{};
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
    s[0] = UInt8(n);
    std::memcpy(s.data() + 1, text, n);
    return s;
}

// A positive status is a script error; true when the status ends the handling.
void reporterror(OSErr status) {
    if (status > 0) doerror(status);
}

// Scrolls the card one arrow step, in a window whose card scroll bars are
// shown ("scrolling" windows) only, and sends "scrollWindow".
void scrollcard(UInt16 axis, SInt32 delta) {
    windloc& w = mainglobals.curwind;
    const ControlRef bar = axis == 1 ? w.vscroll : w.hscroll;
    if (!bar || !IsControlVisible(bar)) return;
    const ControlPartCode part = delta > 0 ? kControlUpButtonPart : kControlDownButtonPart;
    lockscreen();
    clearfind();
    cleartooltip();
    lowclipdown();
    PeditRTscrollcard(bar, part);
    lowclipup();
    unlockscreen();
    EconomyFlush(GetWindowPort(w.window), RgnHandle{});
    reporterror(cardsend(message("scrollWindow").data(), 0, w.window));
}

objread partref(Handle list, SInt16 index) { return partobjread(mainglobals.curwind, list, index); }

// Scrolls a scrolling field by delta wheel units through its scroll bar;
// false when it was already at the end the wheel turns to. While it
// scrolls, the part is the open field: its own record when it is open, else
// the live record kept in the part, else one made for the scroll.
bool scrollfield(Handle list, SInt16 index, SInt32 delta, UInt16 modifiers) {
    objread ref = partref(list, index);
    const spot s = getspot(list, index);
    const bool isopen = mainglobals.fieldwe && mainglobals.fieldspots == list && mainglobals.fieldidx == index;
    WEReference we = isopen ? mainglobals.fieldwe : getreadwerec(&ref);
    bool temporary = false;
    if (!we) {
        LongRect dest{}, view{};
        longdestview(&s, &dest, &view);
        we = createwerec(&s, &dest, &view);
        if (!we) return false;
        temporary = true;
        if (s.flags & 0x800) {  // dontWrap: lines end only at returns
            (void)WEInstallCrOnlyHook(we);
            (void)WECalText(we);
        }
    }
    const SInt32 step = bymodifiers(modifiers, 4, 10, 20, 40);
    lockscreen();
    const SInt16 oldindex = mainglobals.fieldidx;
    const Handle oldspots = mainglobals.fieldspots;
    const WEReference oldwe = mainglobals.fieldwe;
    const WindowRef oldwind = mainglobals.fieldwind;
    mainglobals.fieldidx = index;
    mainglobals.fieldspots = list;
    mainglobals.fieldwe = we;
    mainglobals.fieldwind = mainglobals.curwind.window;
    const bool moved = wheelopenfield(list, delta, step);
    mainglobals.fieldidx = oldindex;
    mainglobals.fieldspots = oldspots;
    mainglobals.fieldwe = oldwe;
    mainglobals.fieldwind = oldwind;
    if (moved) drawread(&ref);
    unlockscreen();
    if (temporary) WEDispose(we);
    if (!moved) return false;
    EconomyFlush(GetWindowPort(mainglobals.curwind.window), RgnHandle{});
    reporterror(spotsend(0, list, index, message("scrollField").data(), mainglobals.curwind.window));
    return true;
}

// Scrolls a scrolling list by rows for each event, whatever the delta;
// false when it did not move.
bool scrolllist(Handle list, SInt16 index, SInt32 delta, UInt16 modifiers) {
    objread ref = partref(list, index);
    const spot s = getspot(list, index);
    const ListHandle rows = ListHandle(s.textrec);
    if (!rows || !IsValidList(rows)) return false;
    const SInt32 step = bymodifiers(modifiers, 1, 5, 10, 20);
    lockscreen();
    const bool moved = wheelist(delta > 0 ? -step : step, rows) != 0;
    if (moved) {
        ListBounds visible{};
        GetListVisibleCells(rows, &visible);
        keepfieldscroll(mainglobals.curwind.window, list, index, visible.top, getfieldscroll(&s));
        drawread(&ref);
    }
    unlockscreen();
    if (!moved) return false;
    EconomyFlush(GetWindowPort(mainglobals.curwind.window), RgnHandle{});
    reporterror(spotsend(0, list, index, message("scrollField").data(), mainglobals.curwind.window));
    return true;
}

// The part under the point (card coordinates): the card's from the topmost
// down (not while the background is edited), then the background's.
bool partat(Point pt, Handle* list, SInt16* index) {
    const windloc& w = mainglobals.curwind;
    const Handle lists[2] = {w.editback ? Handle() : w.cardspots, w.backspots};
    for (Handle l : lists) {
        if (!l) continue;
        for (Size i = spotcount(l) - 1; i >= 0; --i) {
            const spot s = getspot(l, i);
            if (lowinspot(&s, pt)) {
                *list = l;
                *index = SInt16(i);
                return true;
            }
        }
    }
    return false;
}

} // namespace

int wheelist(SInt32 rows, ListHandle list) {
    if (!list || !IsValidList(list)) return 0;
    ListBounds data{}, visible{};
    GetListDataBounds(list, &data);
    GetListVisibleCells(list, &visible);
    const SInt32 value = visible.top - data.top;
    const SInt32 maximum = std::max<SInt32>(0, (data.bottom - data.top) - (visible.bottom - visible.top));
    rows = std::clamp<SInt32>(rows, -value, maximum - value);
    if (rows == 0) return 0;
    LScroll(0, rows, list);
    return 1;
}

void HandleFakeMouseWheelEvent() {
    const EventRecord event = mainglobals.event;
    const SInt32 delta = SInt16(event.message & 0xFFFF);
    const UInt16 axis = UInt16(event.message >> 16);
    if (delta == 0) return;
    WindowRef window = 0;
    if (FindWindow(event.where, &window) != inContent || !window) return;
    windloc target{};
    if (!getwind(window, &target)) return;
    const windloc saved = mainglobals.curwind;
    const bool current = saved.window == window;
    if (current) target = saved;

    GrafPtr port = GetQDPort();
    mainglobals.curwind = target;
    SetPort(GetWindowPort(window));
    Point local = event.where;
    GlobalToLocal(&local);
    Rect area{};
    lowgetinterior(&area);
    if (PtInRect(local, &area)) {
        lowclipup();
        Point pt = event.where;
        GlobalToLocal(&pt);
        Handle list{};
        SInt16 index = -1;
        const bool onpart = partat(pt, &list, &index);
        const sessionpart held(window, list, index);
        char text[64];
        std::snprintf(text, sizeof text, "mouseWheel %s, %d", axis == 1 ? "vertical" : "horizontal", int(delta));
        const OSErr status = onpart ? spotsend(0, list, index, message(text).data(), window)
                                    : cardsend(message(text).data(), 0, window);
        reporterror(status);
        // The handler may have deleted the part, or one below it, or gone
        // elsewhere: the part is found again, and when it is gone the wheel
        // ends here.
        if (status == statpass && (!onpart || held.find(&list, &index))) {
            bool scrolled = false;
            if (onpart && axis == 1 && IsValidWindowPtr(window)) {
                const spot s = getspot(list, index);
                const SInt16 tool = mainglobals.curwind.tool;
                if (s.cls == classfield && (s.style == stylescrollfield || (s.style == stylescrolllist && tool == texttool)))
                    scrolled = scrollfield(list, index, delta, event.modifiers);
                else if (s.cls == classfield && s.style == stylescrolllist)
                    scrolled = scrolllist(list, index, delta, event.modifiers);
            }
            if (!scrolled && IsValidWindowPtr(window)) scrollcard(axis, delta);
        }
        if (IsValidWindowPtr(window)) lowclipdown();
    }
    if (IsValidWindowPtr(window) && mainglobals.curwind.window == window) putwind(window, &mainglobals.curwind);
    // The current window keeps the record as the wheel left it.
    if (!current) mainglobals.curwind = saved;
    if (port) SetPort(port);
}

OSStatus PeditRThandlemousewheelproc(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    Point where{};
    (void)GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);  // without it: no window there
    WindowRef window = 0;
    if (FindWindow(where, &window) == inContent && window) {
        const auto [axis, delta, modifiers] = velhandlers::wheelof(event, kEventMouseWheelAxisY);
        const SInt16 units = SInt16(std::clamp<SInt32>(delta, -32768, 32767));
        if (units != 0) {
            EventRecord posted{};
            posted.what = wheelevent;
            posted.message = (UInt32(axis) << 16) | UInt16(units);
            posted.when = window.id;
            posted.where = where;
            posted.modifiers = UInt16(modifiers);
            (void)PostEventToInternalQueue(&posted);  // a full queue drops the step
        }
    }
    exitCarbonEvent();
    return noErr;
}
