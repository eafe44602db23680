#include "appshell/eventloop.h"

#include "appshell/dispatch.h"
#include "card/cardwindow.h"
#include "card/mouse.h"
#include "externals/aeserve.h"
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "files/fileservices.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/numformat.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "platform/clock.h"
#include "platform/largeblocks.h"
#include "platform/menus.h"
#include "platform/process.h"
#include "platform/selfevents.h"
#include "platform/textedit.h"
#include "platform/timemanager.h"
#include "render/renderservices.h"
#include "script/context.h"
#include "script/path.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "script/usings.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/defaults.h"
#include "state/mainglobals.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <unistd.h>

namespace {

constexpr SInt32 busycursorstep = 100;  // milliseconds between two frames
constexpr SInt32 resumeprime = 500;     // milliseconds before the first frame after a resume

const ProcessSerialNumber& ourprocess() {
    static const ProcessSerialNumber psn = [] {
        ProcessSerialNumber p{};
        GetCurrentProcess(&p);
        return p;
    }();
    return psn;
}

bool isfront() {
    ProcessSerialNumber front{};
    if (GetFrontProcess(&front) != noErr) return false;
    const ProcessSerialNumber& ours = ourprocess();
    return front.highLongOfPSN == ours.highLongOfPSN && front.lowLongOfPSN == ours.lowLongOfPSN;
}

bool isopenfield() { return mainglobals.fieldidx >= 0 && mainglobals.fieldwe; }

// --- the animated busy cursor ----------------------------------------------------

TMTask busytask{};
UInt32 busyframe = 0;

void busystep(TMTask* task) {
    ++busyframe;
    PrimeTime(task, busycursorstep);
}

// --- the cursor ------------------------------------------------------------------------

// The cursor action of a card window or the message box at a global point.
void cursoraction(WindowRef window, Point where) {
    PortGuard guard(GetWindowPort(window));
    GlobalToLocal(&where);
    if (window == mainglobals.msgwind)
        runmess(actionmouse, pointparam(where));
    else
        runedit(actionmouse, pointparam(where), window);
}

bool frontismodalcard() {
    WindowRef front = FrontNonFloatingWindow();
    WindowClass cls = 0;
    if (!front || GetWindowClass(front, &cls) != noErr) return false;
    return (cls == kModalWindowClass || cls == kMovableModalWindowClass) && windowkind(front, classcardormessage);
}

void setarrow() {
    if (!mainglobals.lockcursor) showthemecursor(kThemeArrowCursor);
}

// Puts every window's pen back to level 0 and redraws the windows a script left hidden.
void repairpens() {
    std::vector<WindowRef> windows;
    for (int i = 0; i < mainglobals.windcount; ++i) {
        windloc w{};
        if (mainglobals.windlist && Size(i + 1) * Size(sizeof(windloc)) <= GetHandleSize(mainglobals.windlist))
            w = derefas<windloc>(mainglobals.windlist)[i];
        if (w.window) windows.push_back(w.window);
    }
    if (mainglobals.msgwind) windows.push_back(mainglobals.msgwind);
    for (WindowRef window : windows) {
        GrafPtr port = GetWindowPort(window);
        SInt16 level = GetPortPenVisibility(port);
        if (level == 0 || !port) continue;
        {
            PortGuard guard(port);
            for (; level < 0; ++level) ShowPen();
            for (; level > 0; --level) HidePen();
        }
        if (window == mainglobals.msgwind)
            runmess(actionredraw, 0);
        else
            runedit(actionredraw, 0, window);
    }
}

} // namespace

int getnextevent(EventMask mask, EventRecord* event) {
    sendxrtnposted();
    servebus();
    EventMask wanted = mainglobals.inloop ? EventMask(mask | osMask) : EventMask(mask & ~osMask);
    if (!WaitNextEvent(wanted, event, 0, RgnHandle())) return 0;
    if (event->what != osEvt) return 1;
    if ((event->message >> 24) == suspendResumeMessage) mfswitch(SInt16(event->message & resumeFlag));
    return 0;
}

bool handlersbusy() { return interp().messages.sending > 0 && !velevents::waitingforuser(); }

int weAreFrontApp() { return isfront() ? 1 : 0; }
int weAreFrontProcess() { return isfront() ? 1 : 0; }

int checkfront() {
    SInt16 before = mainglobals.suspended;
    mainglobals.suspended = isfront() ? 0 : 1;
    mainglobals.menubarshown = IsMenuBarVisible() ? 1 : 0;
    return before != mainglobals.suspended ? 1 : 0;
}

OSErr bringapptofront(SInt16) {
    // The player's windows live in one host window, so bringing the process
    // forward brings all of them.
    return SetFrontProcess(&ourprocess());
}

OSErr HandleHighLevelEvent() {
    EventRecord event = mainglobals.event;
    if (SInt16 taken = sendxrtnevent(0, hookhighlevel, &event)) {
        // An external took the record: the event it stood for goes with it.
        if (AppleEvent sent{}; velappleevents::takeself(mainglobals.event, &sent)) (void)AEDisposeDesc(&sent);
        return taken;
    }
    return doapplevent(&event);
}

void mfswitch(SInt16 resume) {
    lockscreen();
    mainglobals.suspended = isfront() ? 0 : 1;
    if (resume) mainglobals.redrawn = 1;
    if (mainglobals.windcount > 0) {
        EventRecord event = mainglobals.event;
        if (!sendxrtnevent(WindowRef(), resume ? hookresume : hooksuspend, &event)) {
            static const UInt8 resumemessage[] = "\x06resume";
            static const UInt8 suspendmessage[] = "\x07suspend";
            (void)cardsend(resume ? resumemessage : suspendmessage, 0, mainglobals.curwind.window);  // a notification: its handler's errors were shown
        }
    }
    if (resume) {
        mainglobals.redrawn = 0;
        mainglobals.flag1786 = 1;
        bool visible = IsMenuBarVisible();
        if (mainglobals.menubar && !visible) ShowMenuBar();
        if (!mainglobals.menubar && visible) HideMenuBar();
        checkpalettealpha();
        showHidePalettes(1);
        if (mainglobals.fontmenu) {
            UInt32 count = 0;
            UpdateStandardFontMenu(*mainglobals.fontmenu, &count);
            mainglobals.wysiwygshown = 0;
        }
        if (mainglobals.singlewindowlayer || mainglobals.donthidepalettes) (void)bringapptofront(1);  // the player is the front process already or cannot be
        orderwindows();
        hilitewindows();
        buildmenubar();
        mainglobals.menubarshown = mainglobals.menubar;
        if (isopenfield()) WEActivate(mainglobals.fieldwe);
        draweditall();
        if (mainglobals.cursorhand) {
            RmvTime(&busytask);
            InsTime(&busytask);
            PrimeTime(&busytask, resumeprime);
        }
    } else {
        mainglobals.menubarshown = mainglobals.menubar;
        if (!mainglobals.donthidepalettes) showHidePalettes(0);
        mainglobals.suspended = 1;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w) && windowkind(w, classcardormessage)) hiliteone(w, 0);
        if (isopenfield()) WEDeactivate(mainglobals.fieldwe);
    }
    unlockscreen();
}

void checkcursor() {
    if (mainglobals.suspended && !mainglobals.pluginhost) return;
    Point where;
    GetGlobalMouse(&where);
    WindowRef window = 0;
    WindowPartCode part = FindWindow(where, &window);
    if (part == inContent && windowkind(window, classcardormessage)) {
        if (windowkind(window, classfloating) && !mainglobals.pluginhost) {
            if (frontismodalcard() && mainglobals.allowmodal) {
                showthemecursor(kThemeArrowCursor);
                return;
            }
            cursoraction(window, where);
            return;
        }
        if (window == topwindow()) {
            cursoraction(window, where);
            return;
        }
    }
    if (!window) {
        setarrow();
    } else {
        if (part >= inContent && part <= inZoomOut) {
            EventRecord event = mainglobals.event;
            sendxrtnevent(window, hookcursor, &event);
        }
        if (!windowkind(window, classexternal)) setarrow();
    }
    if (mainglobals.mousespot >= 0) {
        WindowRef had = mainglobals.mousewind;
        SetPortWindowPort(had);
        windloc record{};
        if (getwind(had, &record)) mainglobals.curwind = record;
        (void)sendmous(tkmouseleave);  // a message of the event loop: its handler's errors were shown
    }
}

void checkidle() {
    resyncoffscreen();
    mainglobals.interrupted = 0;
    if (mainglobals.condemned || mainglobals.condemned2) killcondemnedaways();
    WindowRef front = FrontWindow();
    if (front && GetWindowKind(front) < 0) return;
    const UInt32 message = mainglobals.event.message;
    if (!mainglobals.pluginhost && mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind) &&
        mainglobals.fieldidx < 0)
        runmess(actionidle, message);
    WindowRef top = topwindow();
    if (top == mainglobals.msgwind && top)
        runmess(actionidle, message);
    else if (top)
        runedit(actionidle, message, top);
}

void servicemedia(UInt32 now) {
    if (soundisplaying()) checksound(now);
    EventRecord idle{};
    idle.what = nullEvent;
    idle.when = now;
    checkmovies(&idle);
}

void serveevents() { servebus(); }

void runmain(SInt16 action, UInt32 parameter, WindowRef window) {
    if (window && window == mainglobals.msgwind)
        runmess(action, parameter);
    else
        runedit(action, parameter, window);
}

void startbusycursor() {
    if (mainglobals.cursorhand) return;
    busytask = TMTask{};
    busytask.tmAddr = &busystep;
    InsTime(&busytask);
    PrimeTime(&busytask, busycursorstep);
    mainglobals.cursorhand = reinterpret_cast<void*>(&busystep);
    mainglobals.busycursor = 1;
}

void stopbusycursor() {
    if (!mainglobals.cursorhand) return;
    RmvTime(&busytask);
    mainglobals.cursorhand = nullptr;
    mainglobals.busycursor = 0;
}

UInt32 busycursorframe() { return busyframe; }

// The sleep of a pass that found no event. The loop's own sleep (fgsleep in
// front, bgsleep behind) is the shortest: it is the rate at which null
// events come while something needs them at every pass (sounds, listening,
// movies, dialing, a drag, fading palettes, the busy cursor, a pending flush,
// the paint tools, externals, which may want idle time in their own ways).
// Otherwise the loop sleeps until the first thing falls due: the "idle"
// message (every idleTicks, while a handler of idle or mouseWithin was
// seen), "mouseWithin" (once its 30 ticks are past while the mouse rests in
// a part), the blinking caret of a field, a text graphic or the message box,
// a tooltip to show or take away; with nothing due, a minute. Input, posted events and
// the Time Manager's timers end a sleep as soon as they come (WaitNextEvent),
// and mouseEnter and mouseLeave follow the mouse's moves, which are input.
namespace {

constexpr UInt32 longestsleep = 3600;  // ticks: a minute

UInt32 passsleep(const mainglobalsrec& g, UInt32 now) {
    const UInt32 own = (g.curdrag || !g.suspended) ? (g.fgsleep & 0xFFFF) : (g.bgsleep & 0xFFFF);
    const bool steady = loadedexternals > 0 || g.paintidx >= 0 || g.moviecount || g.dialing || g.flushpending ||
                        g.curdrag || g.paletteopacity || g.busycursor || soundisplaying();
    if (steady) return own;
    UInt32 due = longestsleep;
    const auto at = [&](UInt32 tick) { due = std::min(due, SInt32(tick - now) > 0 ? tick - now : 0); };
    if (nullhandlerseen) {
        at(g.nextidle);
        if (g.mousespot >= 0 && g.allowmousewithin) at(mousewithindue());
    }
    // The open field and the open text graphic are text engine records: each
    // blinks when due and tells the ticks to its next blink.
    const auto blinkdue = [&](SInt16 index, WEReference we) {
        if (index < 0 || !we) return;
        UInt32 blink = longestsleep;
        WEIdle(&blink, we);
        due = std::min(due, blink);
    };
    blinkdue(g.fieldidx, g.fieldwe);
    blinkdue(g.graphidx, g.graphte);
    UInt32 caret = 0;
    if (g.msgwind && IsWindowVisible(g.msgwind) && TECaretDue(g.msgte, &caret)) at(caret);
    if (UInt32 tooltip; tooltipdue(&tooltip)) at(tooltip);
    return std::max(own, due);
}

} // namespace

void eventpass(looppass& state) {
    mainglobalsrec& g = mainglobals;
    const UInt32 now = TickCount();
    g.inloop = 1;
    const bool front = isfront();
    g.suspended = front ? 0 : 1;
    g.menubarshown = IsMenuBarVisible() ? 1 : 0;
    if (g.dialing) checkdialing(0, now);

    // Per-pass resets of what scripts may leave behind.
    g.dblclicked = 0;
    interp().messages.sending = 0;
    interp().messages.leveltop = -1;
    interp().errors.offset = -1;
    interp().stacks.repeattop = -1;
    interp().stacks.switchtop = -1;
    trimrepeatque();
    trimswitchque();
    interp().stacks.trydepth = 0;
    clearuserabort();
    interp().stacks.exprdepth = -1;
    // What external code reads of the stacks and the error: empty, none.
    g.leveltop = g.repeattop = g.switchtop = g.exprdepth = -1;
    g.erroroffset = -1;
    setpassdefaults();  // lockMessages, lockRecent, dragSpeed, remapColor
    initformat();
    cleareffect(1);

    if (g.lockmenus && front) {
        g.lockmenus = 0;
        buildmenubar();
        drawmenubar();  // the application menu loses its Preferences item
    }
    repairpens();
    if (soundisplaying()) checksound(now);
    checkdialogs();
    checkusings();
    checktooltip(now);
    checkprinting();
    // Events from other programs: a call arriving wakes the wait below.
    servebus();
    if (g.curdrag && !Button()) g.curdrag = 0;
    g.flushnext = 0;
    if (g.flushpending) checkflush(now);

    // What resident externals posted goes to their event procedures before
    // the wait for the next event.
    sendxrtnposted();
    EventRecord event{};
    bool got = FetchEventFromInternalQueue(&event) != 0;
    if (!got) {
        state.sleep = state.hadevent ? 0 : passsleep(g, TickCount());
        got = WaitNextEvent(everyEvent, &event, state.sleep, RgnHandle());
    }
    g.event = event;
    HandleEvent(got, now);
    if (got) g.contextclick = 0;
    state.hadevent = got;
}

namespace {

// Memory stays exhausted: said on the terminal (without allocating), and the
// player quits as a quit does, writing its projects back, with status 1. A
// quit that itself finds no memory writes what it can and ends.
[[noreturn]] void endwithoutmemory() {
    static const char text[] = "velmoraplayer: There is not enough memory to go on.\n";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    setquitstatus(1);
    try {
        closeallandquit(false);
    } catch (const std::bad_alloc&) {
        try {
            dumpglobs(1);
        } catch (const std::bad_alloc&) {
        }
        std::fflush(nullptr);
        std::quick_exit(1);
    }
}

} // namespace

void eventloop() {
    looppass state;
    for (;;) {
        try {
            eventpass(state);
        } catch (const std::bad_alloc&) {
            // With the reserve spent, an allocation outside any command (the
            // drawing of an update, an error's alert, an idle message) found
            // no memory: the pass ends there and the next one begins.
        }
        if (velmemory::exhausted()) endwithoutmemory();
    }
}
