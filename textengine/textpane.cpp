// The styled-text pane: a user pane whose procedures drive one text record
// and a live scroll bar that steps the text a line at a time.
#include "textengine/textpane.h"

#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The features of a pane (also its value and maximum): embedding, focus,
// idle time, activation, tracking and the rest a pane of this kind asks for.
constexpr UInt32 panefeatures = 1470;

// The pane whose text is being clicked (for the record's click loop).
Handle gTPClickedUserPaneVars;

Handle statehandle(ControlRef control) {
    if (!control) return Handle();
    return Handle(UInt32(GetControlReference(control)));
}

// The state of an open pane: the reference must name a block of the state's
// size that belongs to this control (or to the pane this scroll bar serves).
bool load(Handle h, TPPaneVars* vars) {
    if (!h || GetHandleSize(h) != Size(sizeof(TPPaneVars))) return false;
    std::memcpy(vars, derefread(h), sizeof(TPPaneVars));
    return true;
}

bool loadpane(ControlRef control, Handle* h, TPPaneVars* vars) {
    *h = statehandle(control);
    return load(*h, vars) && vars->pane == control;
}

bool loadbar(ControlRef bar, Handle* h, TPPaneVars* vars) {
    *h = statehandle(bar);
    return load(*h, vars) && vars->scrollBar == bar;
}

void store(Handle h, const TPPaneVars& vars) { std::memcpy(deref(h), &vars, sizeof(TPPaneVars)); }

// The drawing context of every procedure that draws or edits: the pane's
// port, black on white over the white theme background; the colours and
// pen are put back afterwards.
class TPPaneDrawEntry {
public:
    explicit TPPaneDrawEntry(const TPPaneVars& vars) : port_(vars.port) {
        GetForeColor(&fore_);
        GetBackColor(&back_);
        GetPenState(&pen_);
        ForeColor(blackColor);
        BackColor(whiteColor);
        SetThemeBackground(kThemeBrushWhite, 32, true);
    }
    ~TPPaneDrawEntry() {
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
        SetPenState(&pen_);
    }
    TPPaneDrawEntry(const TPPaneDrawEntry&) = delete;
    TPPaneDrawEntry& operator=(const TPPaneDrawEntry&) = delete;

private:
    PortGuard port_;
    RGBColor fore_{}, back_{};
    PenState pen_{};
};

// The height of the first line: the pane's scrolling step. Never 0, so that
// an empty or odd record cannot divide by it.
SInt32 lineheight(WEReference we) { return std::max<SInt32>(WEGetHeight(0, 1, we), 1); }

// How far the text is scrolled: the view's top less the destination's.
SInt32 scrolled(WEReference we) {
    LongRect view, dest;
    WEGetViewRect(&view, we);
    WEGetDestRect(&dest, we);
    return view.top - dest.top;
}

// Scrolls the record by dv pixels as the scroll bar asks. A record that is
// tracking a click scrolls by its own step otherwise: the pane's steps are
// whole lines, so the tracking mark is off for the scroll.
void scrolltext(SInt32 dv, WEReference we) {
    WERec* r = werec(we);
    if (!r || !dv) return;
    const UInt32 tracking = r->flags & weFTracking;
    r->flags &= ~weFTracking;
    WEScroll(0, dv, we);
    if ((r = werec(we))) r->flags |= tracking;
}

// The record follows the pane: active while the pane is active and focused.
void syncrecord(Handle h, TPPaneVars& vars) {
    const Boolean want = vars.active && vars.focused;
    if (want == vars.recordActive) return;
    vars.recordActive = want;
    store(h, vars);
    if (want)
        WEActivate(vars.record);
    else
        WEDeactivate(vars.record);
}

// The frame and, while active and focused, the focus ring; a ring no longer
// shown is drawn over by the window's next update.
void drawframe(const TPPaneVars& vars) {
    DrawThemeEditTextFrame(&vars.frame, vars.active ? kThemeStateActive : kThemeStateInactive);
    if (vars.active && vars.focused) {
        DrawThemeFocusRect(&vars.focusRing, true);
    } else {
        Rect ring = vars.focusRing;
        InsetRect(&ring, -3, -3);
        InvalWindowRect(vars.window, &ring);
    }
}

// Brings the scroll bar up to the text: its maximum the last line, its
// value the line at the view's top. With relayout the text is laid out
// again, the view cut to whole lines and the scroll position pulled back
// within the maximum.
void TPRecalculateTextParams(const TPPaneVars& vars, bool relayout) {
    WEReference we = vars.record;
    const SInt32 line = lineheight(we);
    const SInt32 maximum = std::max<SInt32>(WECountLines(we) - 1, 0);
    SetControl32BitMaximum(vars.scrollBar, maximum);
    if (!relayout) {
        const SInt32 top = scrolled(we) / line;
        if (top != GetControl32BitValue(vars.scrollBar)) SetControl32BitValue(vars.scrollBar, top);
        return;
    }
    (void)WECalText(we);  // a failed layout keeps the lines laid before
    InvalWindowRect(vars.window, &vars.textView);
    LongRect view;
    WERectToLongRect(&vars.textView, &view);
    const SInt32 height = view.bottom - view.top;
    if (height % line) {
        view.bottom -= height % line;
        WESetViewRect(&view, we);
    }
    SInt32 value = GetControl32BitValue(vars.scrollBar);
    if (value > maximum) {
        value = maximum;
        SetControl32BitValue(vars.scrollBar, value);
    }
    const SInt32 now = scrolled(we);
    if (now != value * line) scrolltext(now - value * line, we);
    SetControlViewSize(vars.scrollBar, (view.bottom - view.top) / line);
}

// Replaces the whole text with plain text; short of memory the pane shows
// what fitted and the error comes back.
OSErr replacetext(const TPPaneVars& vars, const void* text, Size length) {
    WEReference we = vars.record;
    WESetSelection(0, WEGetTextLength(we), we);
    if (OSErr err = WEDelete(we)) return err;
    return WEInsert(text, SInt32(std::min<Size>(length, 0x7FFFFFFF)), Handle(), Handle(), we);
}

// Runs fn with the record's automatic scrolling on.
template <class Fn> auto withautoscroll(WEReference we, Fn&& fn) {
    const SInt16 before = WEFeatureFlag(weFAutoScroll, weBitSet, we);
    auto result = fn();
    WEFeatureFlag(weFAutoScroll, before ? weBitSet : weBitClear, we);
    return result;
}

} // namespace

bool stupparse(std::span<const UInt8> bytes, STUPResource& out) {
    if (bytes.size() < 8) return false;
    auto word = [&](std::size_t i) { return SInt16(UInt16(bytes[i] << 8 | bytes[i + 1])); };
    out.font = word(0);
    out.size = word(2);
    out.face = word(4);
    out.textID = word(6);
    return true;
}

bool tppanevars(ControlRef control, TPPaneVars* vars) {
    Handle h;
    return loadpane(control, &h, vars);
}

OSStatus STUPCreateControl(WindowRef window, const Rect* bounds, ControlRef* control) {
    if (!control || !bounds) return paramErr;
    *control = ControlRef();
    ControlRef made;
    if (OSStatus err = CreateUserPaneControl(window, bounds, panefeatures, &made)) return err;
    SetControl32BitMaximum(made, panefeatures);
    SetControl32BitValue(made, panefeatures);
    if (OSStatus err = STUPOpenControl(made)) {
        DisposeControl(made);
        return err;
    }
    *control = made;
    return noErr;
}

OSStatus STUPOpenControl(ControlRef control) {
    if (!IsValidControlHandle(control)) return errInvalidControl;
    // A pane opened twice keeps its first record and bar.
    TPPaneVars open;
    if (tppanevars(control, &open)) return noErr;
    Handle h = NewHandleClear(sizeof(TPPaneVars));
    if (!h) return memFullErr;
    TPPaneVars vars{};
    vars.pane = control;
    vars.window = GetControlOwner(control);
    vars.port = GetWindowPort(vars.window);
    vars.focused = false;
    vars.active = true;
    vars.recordActive = false;

    const ControlUserPaneDrawProcPtr draw = TPPaneDrawProc;
    const ControlUserPaneHitTestProcPtr hit = TPPaneHitTestProc;
    const ControlUserPaneTrackingProcPtr track = TPPaneTrackingProc;
    const ControlUserPaneIdleProcPtr idle = TPPaneIdleProc;
    const ControlUserPaneKeyDownProcPtr key = TPPaneKeyDownProc;
    const ControlUserPaneActivateProcPtr activate = TPPaneActivateProc;
    const ControlUserPaneFocusProcPtr focus = TPPaneFocusProc;
    OSErr err = SetControlData(control, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
    if (!err) err = SetControlData(control, 0, kControlUserPaneHitTestProcTag, sizeof hit, &hit);
    if (!err) err = SetControlData(control, 0, kControlUserPaneTrackingProcTag, sizeof track, &track);
    if (!err) err = SetControlData(control, 0, kControlUserPaneIdleProcTag, sizeof idle, &idle);
    if (!err) err = SetControlData(control, 0, kControlUserPaneKeyDownProcTag, sizeof key, &key);
    if (!err) err = SetControlData(control, 0, kControlUserPaneActivateProcTag, sizeof activate, &activate);
    if (!err) err = SetControlData(control, 0, kControlUserPaneFocusProcTag, sizeof focus, &focus);
    if (err) {
        DisposeHandle(h);
        return err;
    }

    Rect bounds;
    GetControlBounds(control, &bounds);
    vars.textArea = bounds;
    vars.textArea.right = SInt16(bounds.right - 17);
    vars.textView = Rect{SInt16(bounds.top + 2), SInt16(bounds.left + 2), SInt16(bounds.bottom - 2),
                         SInt16(bounds.right - 20)};
    vars.scrollArea = Rect{SInt16(bounds.top + 2), SInt16(bounds.right - 18), SInt16(bounds.bottom - 2),
                           SInt16(bounds.right - 2)};
    vars.focusRing = bounds;
    vars.frame = bounds;
    vars.eraseRegion = NewRgn();
    RgnHandle bar = NewRgn();
    RectRgn(vars.eraseRegion, &vars.frame);
    RectRgn(bar, &vars.scrollArea);
    DiffRgn(vars.eraseRegion, bar, vars.eraseRegion);
    DisposeRgn(bar);

    vars.scrollBar = NewControl(vars.window, &vars.scrollArea, reinterpret_cast<ConstStr255Param>("\0"), true, 0, 0,
                                0, kControlScrollBarLiveProc, SRefCon(h.id));
    if (vars.scrollBar) {
        SetControlAction(vars.scrollBar, TPScrollActionProc);
        // Inside the pane, the bar moves, hides and goes with it.
        EmbedControl(vars.scrollBar, control);
    }

    LongRect view, dest;
    WERectToLongRect(&vars.textView, &view);
    dest = view;
    dest.bottom = dest.top + 5000;
    {
        PortGuard port(vars.port);
        err = WENew(&dest, &view, UInt32(1) << weFInhibitRedraw, &vars.record);
    }
    if (err || !vars.scrollBar) {
        if (vars.scrollBar) DisposeControl(vars.scrollBar);
        DisposeRgn(vars.eraseRegion);
        DisposeHandle(h);
        return err ? err : OSStatus(memFullErr);
    }
    WEReference we = vars.record;
    WEFeatureFlag(weFAutoScroll, weBitClear, we);
    WEFeatureFlag(weFMonoStyled, weBitSet, we);
    WEFeatureFlag(weFInhibitColor, weBitSet, we);
    const UInt32 clickloop = weprocref(&TPTEClickLoopProc);
    WESetInfo(FOUR_CHAR_CODE("clik"), &clickloop, we);
    WEFeatureFlag(weFInhibitRedraw, weBitClear, we);

    store(h, vars);
    SetControlReference(control, SRefCon(h.id));
    syncrecord(h, vars);
    TPRecalculateTextParams(vars, true);
    return noErr;
}

OSStatus STUPCloseControl(ControlRef control) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    if (gTPClickedUserPaneVars == h) gTPClickedUserPaneVars = Handle();
    DisposeControl(vars.scrollBar);
    WEDispose(vars.record);
    DisposeRgn(vars.eraseRegion);
    DisposeHandle(h);
    SetControlReference(control, 0);
    return noErr;
}

OSStatus STUPDisposeControl(ControlRef control) {
    if (OSStatus err = STUPCloseControl(control)) return err;
    DisposeControl(control);
    return noErr;
}

Boolean IsSTUPControl(ControlRef control) {
    if (!control) return false;
    ControlUserPaneFocusProcPtr focus = nullptr;
    if (GetControlData(control, 0, kControlUserPaneFocusProcTag, sizeof focus, &focus, nullptr) != noErr) return false;
    return focus == &TPPaneFocusProc;
}

OSStatus STUPSetText(ControlRef control, const void* text, Size length) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    if (length < 0 || (length && !text)) return paramErr;
    TPPaneDrawEntry entry(vars);
    const OSStatus err = replacetext(vars, text, length);
    TPRecalculateTextParams(vars, true);
    return err;
}

OSStatus STUPGetText(ControlRef control, Handle text) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    if (!text) return nilHandleErr;
    Handle mine = WEGetText(vars.record);
    const Size size = GetHandleSize(mine);
    SetHandleSize(text, size);
    if (OSErr err = MemError()) return err;
    if (size) std::memcpy(deref(text), derefread(mine), std::size_t(size));
    return noErr;
}

OSStatus STUPSetFont(ControlRef control, SInt16 font, SInt16 size, Style face) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    TPPaneDrawEntry entry(vars);
    WEReference we = vars.record;
    SInt32 start, end;
    WEGetSelection(&start, &end, we);
    WESetSelection(0, WEGetTextLength(we), we);
    TextStyle style{};
    style.tsFont = font;
    style.tsSize = size;
    style.tsFace = face;
    const OSStatus err = WESetStyle(weDoFont | weDoFace | weDoSize, &style, we);
    WESetSelection(start, end, we);
    (void)WECalText(we);  // a failed layout keeps the lines laid before
    TPRecalculateTextParams(vars, true);
    return err;
}

void STUPSetSelection(ControlRef control, SInt32 start, SInt32 end) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return;
    TPPaneDrawEntry entry(vars);
    WEReference we = vars.record;
    WESetSelection(start, end, we);
    withautoscroll(we, [&] { return WESelView(we); });
    TPRecalculateTextParams(vars, false);
}

OSStatus STUPDoEditCommand(ControlRef control, SInt16 command) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    TPPaneDrawEntry entry(vars);
    WEReference we = vars.record;
    OSStatus err = noErr;
    switch (command) {
        case kTPCut: (void)ClearCurrentScrap(); err = WECut(we); break;  // the scrap is cleared as far as it can be
        case kTPCopy: (void)ClearCurrentScrap(); err = WECopy(we); break;  // the scrap is cleared as far as it can be
        case kTPPaste: err = WEPaste(we); break;
        case kTPClear: err = WEDelete(we); break;
        default: break;
    }
    const Boolean moved = withautoscroll(we, [&] { return WESelView(we); });
    // The edit may have changed the number of lines: the bar follows.
    TPRecalculateTextParams(vars, false);
    return err ? err : OSStatus(moved);
}

OSStatus stupfill(ControlRef control, std::span<const UInt8> stup, std::span<const UInt8> text) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return errInvalidControl;
    STUPResource settings;
    if (!stupparse(stup, settings)) return resNotFound;
    TPPaneDrawEntry entry(vars);
    WEReference we = vars.record;
    WESetSelection(0, WEGetTextLength(we), we);
    TextStyle style{};
    style.tsFont = settings.font;
    style.tsSize = settings.size;
    style.tsFace = Style(settings.face);
    OSStatus err = WESetStyle(weDoFont | weDoFace | weDoSize, &style, we);
    if (OSStatus e = replacetext(vars, text.data(), Size(text.size())); !err) err = e;
    TPRecalculateTextParams(vars, true);
    WESetSelection(0, 0, we);
    return err;
}

OSStatus STUPFillControl(ControlRef control, SInt16 resourceID) {
    TPPaneVars vars;
    if (!tppanevars(control, &vars)) return errInvalidControl;
    // Copies of the two resources' bytes: editing the record may move blocks.
    auto bytes = [](Handle resource) {
        Size size = 0;
        const UInt8* p = resource ? derefreadsize(resource, &size) : nullptr;
        return p ? std::vector<UInt8>(p, p + size) : std::vector<UInt8>();
    };
    Handle stup = GetResource(FOUR_CHAR_CODE("STUP"), resourceID);
    const std::vector<UInt8> settingbytes = bytes(stup);
    STUPResource settings;
    if (!stup || !stupparse(settingbytes, settings)) return resNotFound;
    Handle text = GetResource(FOUR_CHAR_CODE("TEXT"), settings.textID);
    if (!text) return resNotFound;
    return stupfill(control, settingbytes, bytes(text));
}

void TPPaneDrawProc(ControlRef control, ControlPartCode) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return;
    TPPaneDrawEntry entry(vars);
    EraseRgn(vars.eraseRegion);
    WEUpdate(vars.eraseRegion, vars.record);
    drawframe(vars);
}

ControlPartCode TPPaneHitTestProc(ControlRef control, Point where) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return kControlNoPart;
    if (PtInRect(where, &vars.textArea)) return kTPTextAreaPart;
    if (PtInRect(where, &vars.scrollArea)) return kTPScrollBarPart;
    return kControlNoPart;
}

ControlPartCode TPPaneTrackingProc(ControlRef control, Point where, ControlActionProcPtr) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return kControlNoPart;
    if (!vars.focused) {
        SetKeyboardFocus(vars.window, control, kTPTakeFocusPart);
        if (!loadpane(control, &h, &vars)) return kControlNoPart;
    }
    if (PtInRect(where, &vars.textArea)) {
        SetThemeCursor(kThemeIBeamCursor);
        gTPClickedUserPaneVars = h;
        {
            TPPaneDrawEntry entry(vars);
            WEClick(where, GetCurrentKeyModifiers(), TickCount(), vars.record);
        }
        gTPClickedUserPaneVars = Handle();
        return kTPTextAreaPart;
    }
    if (PtInRect(where, &vars.scrollArea)) {
        TrackControl(vars.scrollBar, where, TPScrollActionProc);
        return kTPScrollBarPart;
    }
    return kControlNoPart;
}

void TPPaneIdleProc(ControlRef control) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars) || !vars.active) return;
    TPPaneDrawEntry entry(vars);
    Point mouse;
    GetMouse(&mouse);
    if (vars.focused) {
        WEIdle(nullptr, vars.record);
        SetThemeCursor(PtInRect(mouse, &vars.textArea) ? kThemeIBeamCursor : kThemeArrowCursor);
    } else if (PtInRect(mouse, &vars.frame)) {
        SetThemeCursor(kThemeArrowCursor);
    }
}

ControlPartCode TPPaneKeyDownProc(ControlRef control, SInt16, SInt16 charCode, UInt16 modifiers) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars) || !vars.focused) return kControlNoPart;
    TPPaneDrawEntry entry(vars);
    WEReference we = vars.record;
    withautoscroll(we, [&] { return WEKey(charCode, modifiers, we); });
    TPRecalculateTextParams(vars, false);
    return kTPTextAreaPart;
}

void TPPaneActivateProc(ControlRef control, Boolean activating) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return;
    TPPaneDrawEntry entry(vars);
    vars.active = activating;
    store(h, vars);
    syncrecord(h, vars);
    drawframe(vars);
}

ControlPartCode TPPaneFocusProc(ControlRef control, ControlPartCode action) {
    Handle h;
    TPPaneVars vars;
    if (!loadpane(control, &h, &vars)) return kControlNoPart;
    TPPaneDrawEntry entry(vars);
    if (action == kControlFocusNextPart || action == -2)
        vars.focused = !vars.focused;
    else
        vars.focused = action == kTPTakeFocusPart;
    store(h, vars);
    syncrecord(h, vars);
    drawframe(vars);
    return vars.focused ? ControlPartCode(kTPTextAreaPart) : ControlPartCode(kControlNoPart);
}

Boolean TPTEClickLoopProc(WEReference) {
    TPPaneVars vars;
    if (!load(gTPClickedUserPaneVars, &vars)) return StillDown();
    RgnHandle saved = NewRgn();
    RgnHandle wide = NewRgn();
    GetClip(saved);
    Rect bounds;
    GetControlBounds(vars.pane, &bounds);
    RectRgn(wide, &bounds);
    UnionRgn(saved, wide, wide);
    SetClip(wide);
    Point mouse;
    GetMouse(&mouse);
    LongRect view;
    WEGetViewRect(&view, vars.record);
    if (mouse.v < view.top)
        TPScrollActionProc(vars.scrollBar, kControlUpButtonPart);
    else if (mouse.v > view.bottom)
        TPScrollActionProc(vars.scrollBar, kControlDownButtonPart);
    if (WERec* r = werec(vars.record)) r->clickTime = TickCount();
    Delay(3, nullptr);
    SetClip(saved);
    DisposeRgn(saved);
    DisposeRgn(wide);
    return StillDown();
}

void TPScrollActionProc(ControlRef scrollBar, ControlPartCode part) {
    Handle h;
    TPPaneVars vars;
    if (!loadbar(scrollBar, &h, &vars)) return;
    WEReference we = vars.record;
    const SInt32 line = lineheight(we);
    LongRect view;
    WEGetViewRect(&view, we);
    const SInt32 page = (view.bottom - view.top) / line;
    SInt32 old = GetControl32BitValue(scrollBar);
    SInt32 value = old;
    switch (part) {
        // A live thumb has moved the value already: the text follows from
        // where it stands now.
        case kControlIndicatorPart: old = scrolled(we) / line; break;
        case kControlUpButtonPart: value = old - 1; break;
        case kControlDownButtonPart: value = old + 1; break;
        case kControlPageUpPart: value = old - page; break;
        case kControlPageDownPart: value = old + page; break;
        default: break;
    }
    value = std::clamp<SInt32>(value, 0, GetControl32BitMaximum(scrollBar));
    if (value == old) return;
    TPPaneDrawEntry entry(vars);
    scrolltext((old - value) * line, we);
    SetControl32BitValue(scrollBar, value);
}
