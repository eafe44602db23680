/*
 * Keeps animated native controls moving and gives controls the right background when they are
 * drawn. idlecontrols is the periodic pass: it walks the open windows, skips those without the
 * idler mark, and draws each animated control at its stored rectangle before parking it out of
 * view again. The two draw handlers, attached by installcontrolhandlers, prepare the theme
 * background or erase procedures and then let the standard drawing run. Marks and rectangles are
 * kept as window and control properties under one creator code.
 */
#include "render/controlanimation.h"

#include "card/cardwindow.h"
#include "foundation/flush.h"
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/spot.h"
#include "shell/handlers.h"
#include "state/mainglobals.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"

namespace {

constexpr OSType zizi = FOUR_CHAR_CODE("ZIZI");
// Returned by a handler to let the event go on to the next one.
constexpr OSStatus nothandled = -9874;
// An empty rectangle far outside any window, where animated controls rest between two passes.
constexpr Rect parked{-30000, -30000, -30000, -30000};

// The handle's size is checked before the record is read, so a short or absent record counts as
// not showing them.
bool showsinvisibles(const windloc& w) {
    return w.wind && GetHandleSize(w.wind) >= Size(sizeof(windrec)) && (windowrecord(w).flags & 0x80);
}

bool animatedstyle(const spot& s) {
    return (s.flags & spotdefault) || s.style == 218 || s.style == 214 || s.style == 215;
}

// Asks the current window, so the part must belong to curwind for the answer to hold.
bool shown(const spot& s) { return (s.flags & spotvisible) || showsinvisibles(mainglobals.curwind); }

// The event bracket of a handler, left on every way out.
struct Bracket {
    // Declared first in each handler, so it is destroyed last, after the guards that restore the
    // theme state or the current window.
    Bracket(EventHandlerCallRef call, EventRef event, void* data) { enterCarbonEvent(call, event, data); }
    ~Bracket() { exitCarbonEvent(); }
};

// The open-window record of another window made current for a scope.
class CurrentRecord {
public:
    // Does nothing if the window is current already. If no record is found, curwind stays as it
    // was and ok() is false, so the caller must test it before drawing.
    explicit CurrentRecord(WindowRef window) : saved_(mainglobals.curwind) {
        if (window == mainglobals.curwind.window) return;
        windloc record{};
        ok_ = getwind(window, &record) != 0;
        if (ok_) mainglobals.curwind = record, changed_ = true;
    }
    ~CurrentRecord() {
        // Puts back the whole record, so changes made to curwind within the scope are lost when
        // another window was switched in.
        if (changed_) mainglobals.curwind = saved_;
    }
    // A copy would restore the saved record a second time.
    CurrentRecord(const CurrentRecord&) = delete;
    CurrentRecord& operator=(const CurrentRecord&) = delete;
    bool ok() const { return ok_; }

private:
    windloc saved_;
    bool ok_ = true, changed_ = false;
};

// Gives a null control when the event carries none; the handlers then turn it away with their
// validity test.
ControlRef directobject(EventRef event) {
    ControlRef control{};
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control) !=
        noErr)
        return ControlRef{};
    return control;
}


} // namespace

// Needs a live control as well as a shown, animated part: a button whose control has not been
// created yet gives 0.
SInt16 controlWantsIdle(const spot* part) {
    if (!part || !isversion4button(*part) || !spotcontrol(*part)) return 0;
    return shown(*part) && animatedstyle(*part) ? 1 : 0;
}

bool windowidlescontrols(const windloc& location) {
    return mainglobals.idlecontrols && !(windowrecord(location).flags & windnoidlecontrols);
}

void setcontrolidle(Handle parts, SInt16 on) {
    if (mainglobals.scrapdrawing) return;
    for (Size i = 0; i < spotcount(parts); ++i) {
        const spot s = getspot(parts, i);
        // The same test applies to switching off, so the control of a part now hidden keeps its
        // setting.
        if (s.cls != classbutton || s.style == 201 || !controlWantsIdle(&s)) continue;
        ControlRef c(spotcontrol(s));
        if (!IsValidControlHandle(c)) continue;
        Boolean value = on != 0;
        (void)SetControlData(c, 0, kControlAnimatingTag, sizeof value, &value);  // kinds without animation ignore it
    }
}

// Answers only for a visible control in a window that has an open-window record, since the brush
// comes from that record.
OSStatus PdrawRTsetidlerBGproc(EventHandlerCallRef call, EventRef event, void* data) {
    Bracket bracket(call, event, data);
    ControlRef control = directobject(event);
    if (!IsValidControlHandle(control) || !IsControlVisible(control)) return nothandled;
    WindowRef owner = GetControlOwner(control);
    if (!owner || !IsValidWindowPtr(owner)) return nothandled;
    windloc record{};
    if (!getwind(owner, &record) || !GetWindowPort(owner)) return nothandled;
    ThemeDrawingStateGuard theme;
    NormalizeThemeDrawingState();
    // Must come before the standard drawing, which erases with this background. The false asks for
    // no redraw of the window, and the guard restores the theme state afterwards.
    SetThemeWindowBackground(owner, ThemeBrush(getheme(&record)), false);
    (void)CallNextEventHandler(call, event);  // the standard drawing draws it: this handler answers for both
    return noErr;
}

OSStatus PdrawRTDrawMetalWindowControl(EventHandlerCallRef call, EventRef event, void* data) {
    Bracket bracket(call, event, data);
    ControlRef control = directobject(event);
    if (!IsValidControlHandle(control)) return nothandled;
    WindowRef owner = GetControlOwner(control);
    ControlPartCode part = 0;
    // Reading the part code successfully means that only one part is to be drawn, and such an
    // event is passed on; only a draw of the whole control is handled here.
    if (!IsMetalWindow(owner) ||
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part) ==
            noErr)
        return nothandled;
    CurrentRecord current(owner);
    if (!current.ok()) return nothandled;
    GrafPtr port = GetQDPort();
    const QDProcs* kept = port ? GetPortGrafProcs(port) : nullptr;
    // Preset to 1, so a control without the property is treated as metal; only a stored 0 selects
    // the standard erasing.
    UInt16 metal = 1;
    UInt32 size = 0;
    const OSStatus found = GetControlProperty(control, zizi, FOUR_CHAR_CODE("Metl"), sizeof metal, &size, &metal);
    if (port) {
        if (found == noErr && metal == 0)
            setstandarderaseprocs(port);
        else
            setmetaleraseprocs(port);
    }
    (void)CallNextEventHandler(call, event);  // the standard drawing draws it: this handler answers for both
    if (port) {
        // The earlier procedures come back only while metalcontrol is set; otherwise the port ends
        // with the standard erasing, whatever it had before.
        if (mainglobals.metalcontrol)
            SetPortGrafProcs(port, kept);
        else
            setstandarderaseprocs(port);
    }
    return noErr;
}

// A window without the property reports an error status, which reads as off.
SInt16 getWindowHasIdlersFlag(WindowRef window) {
    UInt8 on = 0;
    ByteCount size = 0;
    const OSStatus status = GetWindowProperty(window, zizi, FOUR_CHAR_CODE("Anim"), sizeof on, &size, &on);
    return status == noErr && on ? 1 : 0;
}

// Off is stored by removing the property, which the getter reads as 0.
void setWindowHasIdlersFlag(WindowRef window, SInt16 on) {
    if (!on) {
        RemoveWindowProperty(window, zizi, FOUR_CHAR_CODE("Anim"));
        return;
    }
    const UInt8 value = 1;
    SetWindowProperty(window, zizi, FOUR_CHAR_CODE("Anim"), sizeof value, &value);
}

// The screen lock and the port are released only at the end, so the loops skip with continue and
// must not return early.
void idlecontrols() {
    lockscreen();
    GrafPtr saved = GetQDPort();
    const Size count = mainglobals.windlist ? GetHandleSize(mainglobals.windlist) / Size(sizeof(windloc)) : 0;
    for (Size i = 0; i < count; ++i) {
        const windloc w = loadentry<windloc>(mainglobals.windlist, i);
        // A window under an editing tool does not animate, but it keeps its mark for when browsing
        // resumes.
        if (w.tool != toolbrowse || !IsValidWindowPtr(w.window) || !IsWindowVisible(w.window)) continue;
        if (!getWindowHasIdlersFlag(w.window)) continue;
        ControlRef root{};
        if (GetRootControl(w.window, &root) != noErr) continue;
        UInt16 children = 0;
        CountSubControls(root, &children);
        bool drew = false;
        // Subcontrols are numbered from 1.
        for (UInt16 k = 1; k <= children; ++k) {
            ControlRef c{};
            if (GetIndexedSubControl(root, k, &c) != noErr || !IsControlVisible(c)) continue;
            UInt8 anim = 0;
            UInt32 size = 0;
            const OSStatus status = GetControlProperty(c, zizi, FOUR_CHAR_CODE("Anim"), sizeof anim, &size, &anim);
            if (status != noErr || !anim) continue;
            Rect at{};
            if (GetControlProperty(c, zizi, FOUR_CHAR_CODE("Rect"), sizeof at, &size, &at) != noErr) continue;
            // The port and clip are set up at the first control that really draws, and drew makes
            // sure that clipdown runs only if clipup did.
            if (!drew) {
                SetPort(GetWindowPort(w.window));
                clipup();
                drew = true;
            }
            // The control sits at its real place just for the drawing and is parked again straight
            // away.
            SetControlBounds(c, &at);
            Draw1Control(c);
            SetControlBounds(c, &parked);
        }
        if (drew) {
            clipdown();
            QDFlushPortBuffer(GetWindowPort(w.window), RgnHandle{});
        } else {
            // Nothing was drawn, so the mark goes and later passes skip this window until it is
            // set again. That also happens when its animated controls are all hidden.
            setWindowHasIdlersFlag(w.window, 0);
        }
    }
    if (saved) SetPort(saved);
    unlockscreen();
}

// A control can get both handlers. The one installed last is called first, so the metal handler
// runs before the background one and reaches it through CallNextEventHandler.
void installcontrolhandlers(ControlRef control, const spot* part, bool metal) {
    static const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    if (part && part->style == 218)
        InstallControlEventHandler(control, PdrawRTsetidlerBGproc, 1, &draw, nullptr, nullptr);
    if (metal) InstallControlEventHandler(control, PdrawRTDrawMetalWindowControl, 1, &draw, nullptr, nullptr);
}
