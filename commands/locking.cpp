// Screen locking and visual effects: lock, unlock and visual.
#include "card/cardwindow.h"
#include "commands/move.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/outline.h"
#include "render/renderservices.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"

namespace {

// Locks and unlocks messages, error dialogs and the screen, and queues visual effects. The first
// two are plain flags in mainglobals, but the screen lock is the pen level of the current window's
// port: HidePen lowers it, ShowPen raises it, and below 0 the screen is locked, so screen locks
// nest. The visual command and the "with" part of unlock screen share scanvisi, which queues a
// request; unlock screen calls draweffect once the level is back to 0.
constexpr SInt16 pointertool = 601;

// An effect request at the tokens, queued: 0, 2 for words left or a "very"
// without "fast" or "slow", or the evaluator's error. The name is one
// expression: a word that names nothing is its own text, and a name of
// several words is written in quotes or held in a variable.
SInt16 scanvisi(hier* path, atom* a, const UInt8* text, Handle vars) {
    HandleGuard name;
    SInt32 named = 0;
    // named receives the number of tokens the name took, and parsing goes on behind them.
    if (SInt16 err = exprhandle(path, a, text, vars, &named, name.out())) return err;
    a += named;
    // Speed runs from 0 for "very fast" through 2 and 4 to 6 for "very slow"; a request without a
    // speed gets 0 as well.
    SInt16 speed = 0;
    if (a->token == tkwait || a->token == tkfor) {
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a + 1, text, vars, &used, &value)) return err;
        SInt32 ticks = 0;
        SInt16 err = fredtolong(&value, &ticks);
        // Disposed before the error is looked at, so a value that is no number is given back too.
        disposfred(&value);
        if (err) return err;
        speed = SInt16(ticks);
        // For "wait 10 ticks" used is 1, so a moves by 2 onto "ticks", a word that may be left
        // out.
        a += 1 + used;
        if (a->token == tkticks) ++a;
    } else if (a->token == tkfast) {
        speed = 2;
        ++a;
    } else if (a->token == tkslow) {
        speed = 4;
        ++a;
    } else if (a->token == tkvery) {
        if (a[1].token == tkfast) speed = 0;
        else if (a[1].token == tkslow) speed = 6;
        else return errsyntax;
        a += 2;
    }
    // Without "to" the target is the same as with "to card".
    SInt16 target = 1;
    if (a->token == tkto) {
        switch (a[1].token) {
        case tkblack: target = 0; break;
        case tkcard: target = 1; break;
        case tkgrey: target = 2; break;
        case tkinverse: target = 3; break;
        case tkwhite: target = 4; break;
        default: return errsyntax;
        }
        a += 2;
    }
    if (!atend(a->token)) return errsyntax;
    // The name is handed over only after the whole request has parsed, so a faulty one queues
    // nothing.
    pusheffect(name.release(), speed, target);
    return 0;
}

// Null when there is no current window or it is no longer valid; the callers then do nothing and
// report success.
GrafPtr windowport() {
    const WindowRef window = mainglobals.curwind.window;
    return window && IsValidWindowPtr(window) ? GetWindowPort(window) : nullptr;
}

// Shows the pen of the current window once (all: until it is visible); the
// card is redrawn when it became visible. 0, or the pen level left.
SInt16 unlockwindow(bool all) {
    GrafPtr port = windowport();
    if (!port || GetPortPenVisibility(port) >= 0) return 0;
    {
        // ShowPen takes no argument and acts on the current port, so the window's port has to be
        // made current first.
        PortGuard guard(port);
        do ShowPen();
        while (all && GetPortPenVisibility(port) < 0);
    }
    // A screen locked twice stands at -2; one ShowPen leaves -1, which is returned without any
    // redrawing.
    const SInt16 left = GetPortPenVisibility(port);
    if (left < 0) return left;
    Rect whole;
    InvalWindowRect(mainglobals.curwind.window, GetWindowPortBounds(mainglobals.curwind.window, &whole));
    drawedit(&mainglobals.curwind, nullptr);
    return 0;
}

// unlock screen [using <rect> | <part>] [with [visual [effect]] <request>].
SInt16 unlockscreen(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (atend(a->token)) {
        (void)unlockwindow(false);  // a screen still locked once more stays so
        return 0;
    }
    RgnHandle area = nullptr;
    // Holds the address of area, not its value, because the region is made later; whichever return
    // is taken, the region present by then is disposed.
    struct rgnguard {
        RgnHandle* r;
        ~rgnguard() {
            if (*r) DisposeRgn(*r);
        }
    } guard{&area};
    Rect userect{};
    bool hasrect = false;
    if (a->token == tkusing) {
        ++a;
        SInt32 used = 0;
        HandleGuard points;
        // Exactly two points make a rectangle. On an error or another count, a has not moved, so
        // the same tokens are read again as an object.
        if (getloclist(path, a, text, vars, &used, points.out()) == 0 &&
            GetHandleSize(points.get()) == Size(2 * sizeof(Point))) {
            const Point* p = derefas<Point>(points.get());
            // The first point gives top and left, the second bottom and right: points (v 20, h 10)
            // and (v 80, h 110) become top 20, left 10, bottom 80, right 110.
            userect = Rect{p[0].v, p[0].h, p[1].v, p[1].h};
            hasrect = true;
            area = NewRgn();
            if (!area) return errnomemory;
            RectRgn(area, &userect);
        } else {
            objread ref{};
            if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
            SInt16 err = spotorgn(&ref, &area);
            // Comes before the error test so that the object is given back on both paths.
            writeobj(&ref);
            if (err) return err;
        }
        a += used;
    }
    if (a->token == tkwith) {
        ++a;
        // "visual" and "effect" may be left out, but "effect" is skipped only after "visual"; on
        // its own it would be read as the effect's name.
        if (a->token == tkvisual) {
            ++a;
            if (a->token == tkeffect) ++a;
        }
        if (SInt16 err = scanvisi(path, a, text, vars)) return err;
    } else if (!atend(a->token)) {
        return errsyntax;
    }
    // The pen is touched only from here on, so a request that fails to parse leaves the screen
    // locked as it was.
    GrafPtr port = windowport();
    if (!port) return 0;
    if (GetPortPenVisibility(port) < 0) {
        PortGuard portguard(port);
        ShowPen();
    }
    // Holds for a screen that was not locked at all too, so the effect still runs; after a nested
    // lock, -2 raised to -1, nothing is drawn.
    if (GetPortPenVisibility(port) >= 0) {
        // The first argument is 1 when no area was given and 0 when the effect is limited to the
        // region.
        draweffect(area ? 0 : 1, area);
        if (hasrect && !EmptyRect(&userect) && mainglobals.curwind.tool == pointertool)
            drawedit(&mainglobals.curwind, &userect);
        UnsquashDefaults(&mainglobals.curwind, 0);
    }
    return 0;
}

} // namespace

SInt16 comlock(hier*, atom* atoms, const UInt8*, Handle) {
    const atom* a = atoms + 1;
    switch (a->token) {
    case tkmessages:
        if (!atend(a[1].token)) return errextrawords;
        // A flag, not a count: however many times messages were locked, one unlock frees them.
        mainglobals.lockmessages = 1;
        return 0;
    case tkerror:
        if (a[1].token != tkdialogs) return errsyntax;
        if (!atend(a[2].token)) return errextrawords;
        mainglobals.lockerrordialogs = 1;
        return 0;
    case tkscreen: {
        if (!atend(a[1].token)) return errextrawords;
        GrafPtr port = windowport();
        if (!port) return 0;
        // Read before HidePen lowers the level, so the controls are squashed by the first lock (0
        // to -1) and not again by a nested one (-1 to -2).
        const bool wasvisible = GetPortPenVisibility(port) >= 0;
        {
            PortGuard guard(port);
            HidePen();
        }
        if (wasvisible) SquashControls(&mainglobals.curwind);
        return 0;
    }
    default: return errsyntax;
    }
}

SInt16 comunlock(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    switch (a->token) {
    case tkmessages:
        if (!atend(a[1].token)) return errextrawords;
        mainglobals.lockmessages = 0;
        return 0;
    case tkerror:
        if (a[1].token != tkdialogs) return errsyntax;
        if (!atend(a[2].token)) return errextrawords;
        mainglobals.lockerrordialogs = 0;
        return 0;
    // No test for extra words here, since "using" and "with" may follow; unlockscreen checks the
    // rest itself.
    case tkscreen: return unlockscreen(path, a + 1, text, vars);
    default: return errsyntax;
    }
}

SInt16 comvisi(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkeffect) ++a;
    // Only queues the request; nothing is drawn by this command.
    return scanvisi(path, a, text, vars);
}
