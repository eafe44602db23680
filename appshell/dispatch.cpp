#include "appshell/dispatch.h"

#include "files/dialogs.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/mouse.h"
#include "card/wheel.h"
#include "commands/findservices.h"
#include "externals/externalservices.h"
#include "foundation/flush.h"
#include "foundation/system.h"
#include "media/mediaservices.h"
#include "platform/eventhandlers.h"
#include "platform/menus.h"
#include "script/path.h"
#include "appshell/eventloop.h"
#include "shell/handlers.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/menubar.h"
#include "state/menuline.h"
#include "shell/messagebox.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"

#include <cctype>
#include <utility>

namespace {

constexpr MenuID helpmenuid = -16490;
constexpr SRefCon blackbackdrop = 11020;
constexpr SInt16 metalgrowbox = 15;

EventRecord& current() { return mainglobals.event; }

// Messages as length-prefixed texts.
const UInt8 menubarclick[] = "\x0CmenuBarClick";
// (The length byte stands apart: "\x0Ad" would read as one escape.)
const UInt8 dragwindow[] = "\x0A" "dragWindow";
const UInt8 selectproject[] = "\x0DselectProject";
const UInt8 selectwindowmessage[] = "\x0CselectWindow";
const UInt8 updatewindowmessage[] = "\x0CupdateWindow";

SInt16 hook(WindowRef window, SInt16 code) {
    EventRecord event = current();
    return sendxrtnevent(window, code, &event);
}

bool ismetal(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && GetWindowAttributes(window, &attributes) == noErr && (attributes & kWindowMetalAttribute);
}

bool ismodal(WindowRef window) {
    WindowClass cls = 0;
    if (!window || GetWindowClass(window, &cls) != noErr) return false;
    return (cls == kModalWindowClass || cls == kMovableModalWindowClass) && !windowkind(window, classfloating);
}

Point tolocal(WindowRef window, Point where) {
    PortGuard guard(GetWindowPort(window));
    GlobalToLocal(&where);
    return where;
}

void makecurrent(WindowRef window) {
    windloc record{};
    if (getwind(window, &record)) mainglobals.curwind = record;
}

void choosemenu(Point where) {
    showthemecursor(kThemeArrowCursor);
    (void)cardsend(menubarclick, 0, mainglobals.curwind.window);  // a notification: its handler's errors were shown
    (void)docommand(MenuSelect(where));  // the message's own errors were shown by the send
}

// --- keys ------------------------------------------------------------------------------------

// A command key in the Help menu's items that the player added.
bool helpmenukey(UInt8 character) {
    MenuRef help = 0;
    MenuItemIndex firstcustom = 0;
    if (HMGetHelpMenu(&help, &firstcustom) != noErr || !help) return false;
    const UInt8 upper = UInt8(std::toupper(character));
    const menuline* lines = derefas<menuline>(currentline());
    for (int i = 0; lines && i < currentnumlines(); ++i) {
        if (lines[i].kind != menuInHelp) continue;
        MenuRef menu = GetMenuHandle(MenuID(i + 1));
        for (MenuItemIndex item = 1; menu && item <= CountMenuItems(menu); ++item) {
            CharParameter key = 0;
            GetItemCmd(menu, item, &key);
            if (UInt8(key) != upper) continue;
            HiliteMenu(helpmenuid);
            (void)docommand(SInt32((UInt32(i + 1) << 16) | item));  // the message's own errors were shown by the send
            return true;
        }
        return false;
    }
    return false;
}

void menukeypath() {
    const UInt8 character = UInt8(current().message & 0xFF);
    WindowRef top = topwindow();
    windloc record{};
    if (top && getwind(top, &record) && record.plugin) return;
    if (top && mainglobals.allowmodal && ismodal(FrontNonFloatingWindow())) {
        (void)sendmenukey(character);  // the message's own errors were shown by the send
        return;
    }
    if (currentnumlines() > 0) {
        EventRecord event = current();
        UInt32 choice = MenuEvent(&event);
        if (choice >> 16) {
            (void)docommand(SInt32(choice));  // the message's own errors were shown by the send
            return;
        }
    }
    if (mainglobals.helpitems && helpmenukey(character)) return;
    (void)sendmenukey(character);  // the message's own errors were shown by the send
}

void keypath() {
    const EventRecord event = current();
    if (event.modifiers & cmdKey) {
        menukeypath();
        return;
    }
    if (event.what == autoKey && hook(0, hookautokey)) return;
    const UInt8 character = UInt8(event.message & 0xFF);
    if (character != 13 && character != 3) clearfind();
    WindowRef top = topwindow();
    // With no card window the message box is the only place keys can go.
    if (!top && mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind)) top = mainglobals.msgwind;
    if (!top) return;
    runmain(actionkey, event.message, top);
}

// --- the mouse ---------------------------------------------------------------------------------

void contentpath(WindowRef window) {
    const Point where = current().where;
    if (ismetal(window)) {
        Point local = tolocal(window, where);
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        Rect grow{SInt16(bounds.bottom - metalgrowbox), SInt16(bounds.right - metalgrowbox), bounds.bottom,
                  bounds.right};
        if (PtInRect(local, &grow)) {
            HandleGrowClick(window);
            return;
        }
    }
    if (windowkind(window, classbackdrop)) return;
    if (windowkind(window, classresourcedialog) && modelessdialogclick(window, &current())) return;
    if (!windowkind(window, classplayer)) {
        SelectWindow(window);
        return;
    }
    bool reaches = false;
    if (window == mainglobals.msgwind) {
        reaches = FrontWindow() == window;
    } else {
        WindowRef firstdoc, lastdoc, firstfloat, lastfloat;
        locatewindows(&firstdoc, &lastdoc, &firstfloat, &lastfloat);
        if (window == firstdoc || window == firstfloat) {
            reaches = true;
        } else if (windowkind(window, classfloating)) {
            selectwindow(window);
            reaches = true;
        }
    }
    if (!reaches) {
        selectwindow(window);
        (void)putdownfield();  // the window changes whatever its handler answers; errors were shown
        (void)putdownmodes();  // as above
        if (ismetal(window)) setmetaleraseprocs(GetQDPort());
        return;
    }
    if (mainglobals.contextclick && current().what == mouseDown) current().modifiers |= controlKey;
    if (hook(window, hookclick)) return;
    if (windowkind(window, classexternal) || windowkind(window, classdisplay)) return;
    if (!windowkind(window, classcardormessage)) return;
    SetPortWindowPort(window);
    runmain(actionclick, pointparam(tolocal(window, where)), window);
}

void closepath(WindowRef window) {
    if (window == mainglobals.msgwind) {
        hidemes();
    } else if (!hook(window, hookclose)) {
        if (windowkind(window, classexternal) || windowkind(window, classdisplay)) {
            DisposeWindow(window);
        } else {
            makecurrent(window);
            (void)closewindow();  // a window whose close was refused stays open
        }
    }
    if (mainglobals.windcount > 0) {
        lockscreen();
        selectwindow(FrontNonFloatingWindow());
        unlockscreen();
    }
}

// A click while a modal card window is in front: it keeps the clicks.
void modalclick(WindowRef front) {
    const Point where = current().where;
    WindowRef window = 0;
    WindowPartCode part = FindWindow(where, &window);
    if (part == inDrag && window == front) {
        windloc record{};
        const SInt16 refuse = getwind(window, &record) && (windowrecord(record).flags & winddraggable) ? 0 : 1;
        SInt16 moved = mydragwindow(window, refuse);
        runmain(actionmoved, 0, window);
        if (moved) (void)cardsend(dragwindow, 0, window);  // a notification: its handler's errors were shown
        return;
    }
    if (part == inMenuBar && currentnumlines() > 0) {
        choosemenu(where);
        return;
    }
    Point local = tolocal(front, where);
    Rect bounds;
    GetWindowPortBounds(front, &bounds);
    if (PtInRect(local, &bounds))
        runmain(actionclick, pointparam(local), front);
    else
        VLBeep();
}

void mousedownpath() {
    clearfind();
    cleartooltip();
    mainglobals.contextclick = current().message == contextclickmessage ? 1 : 0;
    WindowRef front = FrontWindow();
    if (windowkind(front, classdocumentcard) && mainglobals.allowmodal && ismodal(front)) {
        modalclick(front);
        return;
    }
    const Point where = current().where;
    WindowRef window = 0;
    WindowPartCode part = FindWindow(where, &window);
    switch (part) {
    case inMenuBar:
        if (!mainglobals.inloop) return;
        showthemecursor(kThemeArrowCursor);
        if (cardsend(menubarclick, 0, mainglobals.curwind.window) != 0) {
            FlushEvents(mDownMask | mUpMask, 0);
            return;
        }
        (void)docommand(MenuSelect(where));  // the message's own errors were shown by the send
        return;
    case inContent: contentpath(window); return;
    case inDrag: HandleDragClick(window); return;
    case inGrow: HandleGrowClick(window); return;
    case inGoAway:
        if (TrackGoAway(window, where)) closepath(window);
        return;
    case inZoomIn:
    case inZoomOut: {
        if (!TrackBox(window, where, part)) return;
        SInt16 code = IsWindowInStandardState(window, nullptr, nullptr) ? hookzoomstandard : hookzoomother;
        if (hook(window, code)) return;
        windloc record{};
        if (getwind(window, &record)) {
            mainglobals.curwind = record;
            doCustomZoom(window);
        }
        return;
    }
    case inCollapseBox: hook(window, hookcollapse); return;
    case inProxyIcon: hook(window, hookproxy); return;
    default: VLBeep(); return;
    }
}

// --- other kinds ----------------------------------------------------------------------------------

void activatepath() {
    static bool activating = false;
    if (activating) return;
    activating = true;
    orderwindows();
    hilitewindows();
    WindowRef window = mainglobals.curwind.window;
    if (!(window && hook(window, hookactivate))) {
        if (windowkind(window, classexternal) || windowkind(window, classdisplay)) {
            (void)putdownfield();  // the window changes whatever its handler answers; errors were shown
            (void)putdownmodes();  // as above
        } else {
            mainglobals.flag1786 = 1;
        }
    }
    activating = false;
}

void highlevelpath() { (void)HandleHighLevelEvent(); }  // the event's sender hears its status

// The front project and window watch: "selectProject" when another project's
// window comes to the top, "selectWindow" when another window does.
void watchtop() {
    static UInt32 laststamp = 0;
    static starfile* lastproject = nullptr;
    WindowRef top = topwindow();
    windloc record{};
    if (!top || !IsWindowVisible(top) || !windowkind(top, classdocumentcard) || !getwind(top, &record)) return;
    UInt32 stamp = record.cardstamp;
    starfile* project = record.proj;
    bool plugin = record.plugin != 0;
    // Both are taken at the first look, so that a window that comes to the
    // top at the next already counts as another.
    const UInt32 oldstamp = std::exchange(laststamp, stamp);
    starfile* const oldproject = std::exchange(lastproject, project);
    if (!oldstamp || !oldproject) return;
    if (project != oldproject && !plugin) (void)cardsend(selectproject, 0, top);  // a notification: its handler's errors were shown
    if (stamp != oldstamp && !plugin) (void)cardsend(selectwindowmessage, 0, top);  // a notification: its handler's errors were shown
}

void idlepass() {
    if (hook(0, hookidle)) return;
    if (mainglobals.paletteopacity) checkpalettealpha();
    watchtop();
    if (mainglobals.allowmousemessages || !mainglobals.lockcursor) checkcursor();
    checkidle();
    mainglobals.toolbusy = 0;
}

} // namespace

eventroutes playerroutes() {
    return eventroutes{&mousedownpath, &keypath, &oldHandleUpdate, &HandleFakeDiskEvent, &activatepath,
                       &mfswitch,      &highlevelpath, &HandleFakeMouseWheelEvent, &idlepass};
}

eventroutes& dispatchroutes() {
    static eventroutes routes = playerroutes();
    return routes;
}

void HandleEvent(SInt16 gotevent, UInt32) {
    eventroutes& routes = dispatchroutes();
    if (mainglobals.movieidle && mainglobals.moviecount) {
        EventRecord event = current();
        if (checkmovies(&event)) return;
    }
    if (!gotevent || hook(0, hookanyevent)) {
        routes.idle();
        return;
    }
    EventRecord event = current();
    if (sheetevent(&event)) return;
    switch (current().what) {
    case mouseDown: routes.mousedown(); break;
    case keyDown:
        if (hook(0, hookkeydown)) return;
        routes.key();
        break;
    case autoKey: routes.key(); break;
    case updateEvt: routes.update(); break;
    case diskEvt: routes.disk(); break;
    case activateEvt: routes.activate(); break;
    case osEvt:
        if ((current().message >> 24) == suspendResumeMessage) routes.switcher(SInt16(current().message & resumeFlag));
        break;
    case kHighLevelEvent: routes.highlevel(); break;
    case wheelEvt: routes.wheel(); break;
    default: break;
    }
    // A polygon tool creates once per event, however many clicks a handler simulates.
    mainglobals.toolbusy = 0;
}

void oldHandleUpdate() {
    WindowRef window = WindowRef(current().message);
    if (hook(window, hookupdate)) return;
    if (windowkind(window, classexternal) || windowkind(window, classdisplay)) {
        BeginUpdate(window);
        EndUpdate(window);
        return;
    }
    updatewindow(window, 1);
    hook(window, hookafterupdate);
}

void updatewindow(WindowRef window, SInt16 sendmessage) {
    if (!window || !IsValidWindowPtr(window)) return;
    if (windowkind(window, classtooltip)) {
        updatetooltip();
    } else if (windowkind(window, classcardormessage)) {
        SetPortWindowPort(window);
        BeginUpdate(window);
        windloc saved = mainglobals.curwind;
        runmain(actionredraw, 0, window);
        mainglobals.curwind = saved;
        EndUpdate(window);
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        ValidWindowRect(window, &bounds);
        if (window != mainglobals.msgwind && sendmessage && weAreFrontProcess()) {
            mainglobals.redrawn = 1;
            (void)cardsend(updatewindowmessage, 0, window);  // a notification: its handler's errors were shown
            mainglobals.redrawn = 0;
        }
        // The updated window's own grow box (its record decides whether it grows).
        if (ismetal(window)) myDrawMetalGrow(window);
    } else if (windowkind(window, classbackdrop)) {
        PortGuard guard(GetWindowPort(window));
        BeginUpdate(window);
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        // A backdrop with a drawing handler draws itself; one of a theme
        // brush alone is black or erased to its theme background.
        EventRef draw{};
        OSStatus drawn = eventNotHandledErr;
        if (CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, 0, 0, &draw) == noErr) {
            (void)SetEventParameter(draw, kEventParamDirectObject, typeWindowRef, sizeof(window), &window);
            drawn = SendEventToEventTarget(draw, GetWindowEventTarget(window));
            ReleaseEvent(draw);
        }
        Pattern fill;
        if (drawn != noErr) {
            if (GetWRefCon(window) == blackbackdrop) FillRect(&bounds, GetQDGlobalsBlack(&fill));
            else EraseRect(&bounds);
        }
        EndUpdate(window);
    } else if (windowkind(window, classresourcedialog)) {
        // A dialog of the dialog function left open between runs draws its items.
        EventRecord update{};
        update.what = updateEvt;
        update.message = window.id;
        (void)updateBehind(WindowRef(), &update);  // a valid window: always drawn
    } else if (!windowkind(window, classexternal)) {
        BeginUpdate(window);
        EndUpdate(window);
    }
}
