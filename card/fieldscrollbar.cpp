// The open field's scroll bar, ruler and text clicks.
#include "card/fieldscrollbar.h"

#include "card/cardwindow.h"
#include "card/fieldclicks.h"
#include "card/sessionpart.h"
#include "clipboard/textdrag.h"
#include "commands/findservices.h"
#include "foundation/flush.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/spot.h"
#include "script/path.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/noted.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <algorithm>

namespace {

// The open field's bar from controlup until controldown, null otherwise. Code that scrolls through
// it has to run between those two calls.
ControlRef globcontrol;
// The ruler made by rulerup, until rulerdown disposes it.
ControlRef globruler;
// Set by scrolltext and cleared as scrollclick starts; it decides whether a click ends with the
// scrollField message.
bool globscroll = false;
// The open field's stored scroll as its bar came up (controlup), before the
// bar's value or the text's own scrolling changed it.
SInt32 globwas = 0;

constexpr OSType zizi = FOUR_CHAR_CODE("ZIZI");
constexpr UInt32 allowdragflag = 0x10000;

// The open field is part of the list, which a caller took before a
// handler may have closed it or opened another.
bool openvalid(Handle parts) {
    return parts && parts == mainglobals.fieldspots && mainglobals.fieldidx >= 0 &&
           mainglobals.fieldidx < spotcount(parts) && mainglobals.fieldwe;
}

bool tracking(WEReference we) {
    const WERec* r = werec(we);
    return r && (r->flags & weFTracking);
}

SInt32 step() { return mainglobals.fieldscrollstep ? mainglobals.fieldscrollstep : 10; }

// The record's scroll bar control, made in the field's window when it has
// none that is valid.
ControlRef barof(WEReference we, const Rect& bounds) {
    ControlRef bar;
    Size size = 0;
    // A stored reference counts only if it has the size of a ControlRef and still names a valid
    // control. The null that wheelopenfield stores therefore leads to a new bar here.
    if (WEGetProperty(zizi, FOUR_CHAR_CODE("scrl"), sizeof bar, &size, &bar, we) == noErr &&
        size == sizeof bar && IsValidControlHandle(bar))
        return bar;
    WindowRef window = mainglobals.fieldwind ? mainglobals.fieldwind : GetWindowFromPort(GetQDPort());
    // The new bar is invisible with an empty range; the callers set its limits, value and
    // visibility.
    bar = NewControl(window, &bounds, reinterpret_cast<const UInt8*>(""), false, 0, 0, 0, kControlScrollBarLiveProc, 0);
    // Short of memory the record does not keep the bar, and the next use makes another.
    if (bar) (void)WESetProperty(zizi, FOUR_CHAR_CODE("scrl"), sizeof bar, &bar, we);
    return bar;
}

// Parks a control at the rectangle, hidden, with nothing drawn; its old
// rectangle is marked valid in the window.
void park(ControlRef control, const Rect& at, WindowRef window) {
    Rect old;
    GetControlBounds(control, &old);
    {
        // Despite its name, this region holds the caller's clip. The region called none is the
        // empty one, in force while the control is hidden and moved so that neither step can draw.
        ScopedRgn empty;
        GetClip(empty);
        ScopedRgn none;
        SetClip(none);
        SetControlVisibility(control, false, false);
        SetControlBounds(control, &at);
        SetClip(empty);
    }
    if (window) ValidWindowRect(window, &old);
}

// The clip narrowed to the rectangle within the card window's interior.
Rect withininterior(const Rect& r) {
    // Only computes the intersection, which is empty when the two do not meet; callers put it in
    // force through a ClipGuard.
    Rect interior, clip;
    getinterior(&interior);
    SectRect(&r, &interior, &clip);
    return clip;
}

OSErr sendscrollfield(Handle parts, SInt16 n) {
    // The text is a Pascal string: octal 013 is the length byte, 11, for the eleven letters of the
    // name.
    return spotsend(0, parts, n, reinterpret_cast<const UInt8*>("\013scrollField"), mainglobals.curwind.window);
}

} // namespace

// Brings the open field's bar up for use: works out the range from the text, finds or makes the
// control and shows it without drawing. When the field is not open or no bar can be made, the
// outputs stay untouched, so callers set them beforehand. Each use is closed with controldown,
// which stores the bar's value in the part.
void controlup(Handle parts, SInt32* value, SInt32* minimum, SInt32* maximum, bool place) {
    if (!openvalid(parts)) return;
    const WEReference we = mainglobals.fieldwe;
    const spot before = getspot(parts, mainglobals.fieldidx);
    globwas = getfieldscroll(&before);
    SInt32 v = 0, low = 0, high = 0, page = 0;
    recalcfldscroll(parts, mainglobals.fieldidx, we, false, !tracking(we), &v, &low, &high, &page);
    const spot part = getspot(parts, mainglobals.fieldidx);
    Rect bounds;
    controlrect(&part, &bounds);
    ControlRef bar = barof(we, bounds);
    globcontrol = bar;
    if (!bar) return;
    if (place) SetControlBounds(bar, &bounds);
    // The limits go in before the value, because a control holds its value within the range it has
    // at that moment.
    SetControl32BitMinimum(bar, low);
    SetControl32BitMaximum(bar, high);
    SetControl32BitValue(bar, v);
    SetControlVisibility(bar, true, false);
    SetControlViewSize(bar, page);
    if (value) *value = v;
    if (minimum) *minimum = low;
    if (maximum) *maximum = high;
}

// Clears globcontrol first, so a second call does nothing. While the field is still open the bar's
// value becomes its stored scroll; then the bar is parked and not disposed, since the record keeps
// it for the next controlup.
void controldown(Handle parts) {
    const ControlRef bar = globcontrol;
    if (!bar) return;
    globcontrol = ControlRef();
    if (!IsValidControlHandle(bar)) return;
    if (openvalid(parts))
        keepfieldscroll(mainglobals.fieldwind, parts, mainglobals.fieldidx, GetControl32BitValue(bar), globwas);
    park(bar, Rect{0, 0, 0, 0}, mainglobals.fieldwind);
}

void keepfieldscroll(WindowRef window, Handle parts, SInt16 n, SInt32 value, SInt32 was) {
    if (!parts || n < 0 || n >= spotcount(parts)) return;
    spot part = getspot(parts, n);
    setfieldscroll(&part, value);
    putspot(parts, n, part);
    // Compares the scroll as it reads back from the part, not the value passed in, so the test
    // sees what was really stored. An equal scroll ends here and does not note the card or
    // background as changed.
    if (getfieldscroll(&part) == was) return;
    windloc w{};
    if (window && window == mainglobals.curwind.window) w = mainglobals.curwind;
    else if (!getwind(window, &w)) return;
    if (!w.proj) return;
    // The list tells whose field it is: a card's list notes the card record, a background's list
    // the background record. A list that is neither notes nothing.
    if (parts == w.cardspots) noteerr(changevir(w.proj, w.cardrec));
    else if (parts == w.backspots) noteerr(changevir(w.proj, w.backrec));
}

// Fits the bar of the open field to its text and draws it once. It ends in controldown, so a bar
// that a caller had up is parked and globcontrol is null afterwards.
void calfieldrect(Handle parts) {
    if (!openvalid(parts)) return;
    const spot part = getspot(parts, mainglobals.fieldidx);
    if (!fieldcanscroll(&part)) return;
    const WEReference we = mainglobals.fieldwe;
    PortGuard port(GetWindowPort(mainglobals.fieldwind));
    Rect bounds;
    controlrect(&part, &bounds);
    ClipGuard clip(withininterior(bounds));
    SInt32 value = 0, low = 0, high = 0;
    controlup(parts, &value, &low, &high, true);
    const ControlRef bar = globcontrol;
    if (!bar) return;
    const bool active = high >= 1 && IsWindowHilited(mainglobals.fieldwind);
    if (!active) high = 0;
    SInt32 start, end;
    WEGetSelection(&start, &end, we);
    // With a caret and no selected range, the value moves by just the distance the caret's line
    // sticks out. If the bottom limit is 200, the caret is at 195 and the line is 12 high, the
    // value grows by 195 + 12 - 200 = 7.
    if (start == end) {
        LongPoint caret;
        WEGetPoint(start, 1, &caret, nullptr, we);
        const SInt32 line = WEOffsetToLine(start, we);
        const SInt32 height = WEGetHeight(line, line + 1, we);
        if (caret.v < fieldpintop())
            value -= fieldpintop() - caret.v;
        else if (caret.v + height > fieldpinbot())
            value += caret.v + height - fieldpinbot();
    }
    SetControl32BitMaximum(bar, high);
    // std::clamp needs an upper bound that is not below the lower one; the max ensures that even
    // after high was set to 0.
    SetControl32BitValue(bar, std::clamp(value, low, std::max(low, high)));
    HiliteControl(bar, active ? kControlNoPart : kControlInactivePart);
    SetControlBounds(bar, &bounds);
    SetControlVisibility(bar, true, false);
    Draw1Control(bar);
    controldown(parts);
}

// Works on a scrolling field of the list whether or not it is open, and so leaves globcontrol and
// globwas alone. Without a record from the caller it uses the part's own, and a field that has
// neither is left as it is.
void updatewescrollbar(Handle parts, SInt16 n, SInt32* value, SInt32* minimum, SInt32* maximum, WEReference we) {
    if (!parts || n < 0 || n >= spotcount(parts)) return;
    spot part = getspot(parts, n);
    if (part.style != stylescrollfield && part.style != stylescrolllist) return;
    if (!we) we = WEReference(part.textrec);
    if (!we) return;
    SInt32 v = 0, low = 0, high = 0, page = 0;
    recalcfldscroll(parts, n, we, false, true, &v, &low, &high, &page);
    part = getspot(parts, n);
    Rect bounds;
    controlrect(&part, &bounds);
    const ControlRef bar = barof(we, bounds);
    if (bar) {
        SetControl32BitMinimum(bar, low);
        SetControl32BitMaximum(bar, high);
        SetControl32BitValue(bar, v);
        SetControlViewSize(bar, page);
        SetControlBounds(bar, &bounds);
        SetControlVisibility(bar, true, false);
        Draw1Control(bar);
        // Read back from the control, so a value it limited to its range is what gets stored.
        // Without a bar the computed value is stored instead.
        v = GetControl32BitValue(bar);
        park(bar, Rect{-32016, -32016, -32000, -32000}, GetWindowFromPort(GetQDPort()));
    }
    setfieldscroll(&part, v);
    putspot(parts, n, part);
    if (value) *value = v;
    if (minimum) *minimum = low;
    if (maximum) *maximum = high;
}

// The action procedure TrackControl calls repeatedly while the mouse is held in the bar. It
// changes only the control; scrolltext then reads the value back, so the text follows whatever the
// control's limits let through.
void PcreateRTcontrollscroll(ControlRef control, SInt16 part) {
    const SInt32 page = fieldpinbot() - fieldpintop();
    SInt32 value = GetControl32BitValue(control);
    switch (part) {
        case kControlUpButtonPart:
            // At the top the arrow returns before scrolltext, so globscroll stays unset and a
            // press that moves nothing sends no scrollField. The down arrow does the same at the
            // maximum.
            if (value < 1) return;
            value -= step();
            break;
        case kControlDownButtonPart:
            if (value >= GetControl32BitMaximum(control)) return;
            value += step();
            break;
        case kControlPageUpPart: value -= page; break;
        case kControlPageDownPart: value += page; break;
        // The control has already moved its own value with the indicator, so only the text has to
        // follow.
        case kControlIndicatorPart: break;
        default: return;
    }
    SetControl32BitValue(control, value);
    scrolltext();
}

namespace {

// Scrolls the record's text so that its top lies at target; at value 0 the
// record's erase paints the strip between the view's top and the text.
int texttoward(SInt32 target, SInt32 value, WEReference we) {
    LongRect now;
    WEGetDestRect(&now, we);
    // Text already in place gives 0, which lets wheeltext report that nothing moved and skip
    // clearfind.
    if (now.top == target) return 0;
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    // WEScroll takes a distance, not a position: with the text's top at 40 and a target of 10 it
    // gets -30, which moves the text up.
    WEScroll(0, target - now.top, we);
    if (value == 0) {
        const WERec* r = werec(we);
        const UInt32 erase = r ? UInt32(r->erasHook) : 0;
        if (r && erase) {
            const LongRect view = r->viewRect, text = r->destRect;
            if (text.top > view.top) {
                const Rect strip{SInt16(view.top), SInt16(view.left), SInt16(std::min(text.top, view.bottom)),
                                 SInt16(view.right)};
                weprocas<WEEraseProcPtr>(erase)(&strip, we);
            }
        }
    }
    return 1;
}

} // namespace

int wheeltext(ControlRef control, const spot* part, WEReference we) {
    if (!we || !control) return 0;
    LongRect view{};
    WEGetViewRect(&view, we);
    Rect margins{};
    fldmargins(part, &margins);
    const SInt32 value = GetControl32BitValue(control);
    // The text's top belongs at the view's top plus the top margin, less the scroll: 50 + 1 - 20 =
    // 31 for a view at 50, a margin of 1 and a value of 20.
    if (!texttoward(view.top + margins.top - value, value, we)) return 0;
    clearfind();
    return 1;
}

// Moves the open field's text to the value its bar already has. Callers set the control first, and
// without a bar that is up nothing happens.
void scrolltext() {
    const WEReference we = mainglobals.fieldwe;
    if (!we || !globcontrol) return;
    const SInt32 value = GetControl32BitValue(globcontrol);
    (void)texttoward(fieldpintop() - value, value, we);
    globscroll = true;
}

bool wheelopenfield(Handle parts, SInt32 delta, SInt32 step) {
    if (!openvalid(parts)) return false;
    const WEReference we = mainglobals.fieldwe;
    // A record without a scroll bar gets one for the scroll alone.
    ControlRef kept{};
    Size size = 0;
    // Asked before controlup, which makes a bar when there is none and would hide the difference.
    const bool hadbar =
        WEGetProperty(zizi, FOUR_CHAR_CODE("scrl"), sizeof kept, &size, &kept, we) == noErr &&
        size == sizeof kept && IsValidControlHandle(kept);
    SInt32 value = 0, low = 0, high = 0;
    controlup(parts, &value, &low, &high, true);
    const ControlRef bar = globcontrol;
    if (!bar) return false;
    // A positive delta scrolls towards the top: from 100, a delta of 3 with a step of 10 gives 70.
    // The clamp stops it at the ends of the range.
    const SInt32 target = std::clamp<SInt32>(value - delta * step, low, std::max(low, high));
    bool moved = false;
    if (target != value) {
        SetControl32BitValue(bar, target);
        const spot part = getspot(parts, mainglobals.fieldidx);
        // A scroll callback that reached calfieldrect would end in controldown, clearing
        // globcontrol and parking this bar in the middle of its use. The hook and automatic
        // scrolling are therefore off while the text moves.
        WERemoveScrollCallbackHook(we);
        const SInt16 autoscroll = WEFeatureFlag(weFAutoScroll, weBitTest, we);
        (void)WEFeatureFlag(weFAutoScroll, weBitClear, we);
        moved = wheeltext(bar, &part, we) != 0;
        (void)WEFeatureFlag(weFAutoScroll, autoscroll ? weBitSet : weBitClear, we);
        (void)WEInstallScrollCallbackHook(we);
    }
    // The bar is drawn once where it stands, then parked; its value is the field's scroll.
    Draw1Control(bar);
    // Has to come before the disposal below, because it reads the scroll to store from the bar's
    // value.
    controldown(parts);
    if (!hadbar) {
        const ControlRef none{};
        // Short of memory the record names the gone bar, which the next use finds invalid.
        (void)WESetProperty(zizi, FOUR_CHAR_CODE("scrl"), sizeof none, &none, we);
        DisposeControl(bar);
    }
    return moved;
}

void PobjRTwescrollcallbackproc(WEReference we) {
    const Handle parts = mainglobals.fieldspots;
    // Only the open field's record moves the open field's bar.
    if (!openvalid(parts) || we != mainglobals.fieldwe) return;
    PortGuard port(WEGetPort(we));
    lockscreen();
    // While the mouse is being tracked only the bar follows the text; invalidating and updating
    // the view and refreshing the ruler are left out.
    const bool clicking = tracking(we);
    if (GetScrollBarFlag(we)) {
        calfieldrect(parts);
        if (!clicking) {
            LongRect view;
            WEGetViewRect(&view, we);
            Rect r;
            WELongRectToRect(&view, &r);
            InvalWindowRect(mainglobals.fieldwind, &r);
            if (!IsMetalWindow(mainglobals.fieldwind)) WEUpdate(RgnHandle(), we);
        }
    }
    if (!clicking) {
        spot part = getspot(parts, mainglobals.fieldidx);
        if (fieldhasruler(&part)) wefakerulercontrol(&part, we);
    }
    unlockscreen();
}

// Returns 1 when the key was used up, even if all the text fits and nothing moves, and 0 when it
// is left to the caller.
SInt16 handlenavkeys(SInt16 key) {
    // Only these keys scroll: every other key (a letter among them) is the
    // field's to type, whether its text fits or not.
    if (key != 1 && key != 4 && key != 11 && key != 12) return 0;
    const Handle parts = mainglobals.fieldspots;
    if (!mainglobals.textarrows || !openvalid(parts)) return 0;
    const spot part = getspot(parts, mainglobals.fieldidx);
    if (part.style != stylescrollfield) return 0;
    const WEReference we = mainglobals.fieldwe;
    SInt32 value = 0, low = 0, high = 0;
    controlup(parts, &value, &low, &high, true);
    if (!globcontrol || !IsValidControlHandle(globcontrol)) {
        controldown(parts);
        return 0;
    }
    const SInt32 lines = WECountLines(we);
    SInt32 height = WEGetHeight(0, lines, we);
    const SInt32 length = WEGetTextLength(we);
    // A final return opens one more, empty line, which is counted here as tall as the last line.
    if (length > 0 && WEGetChar(length - 1, we) == '\r') height += WEGetHeight(lines - 1, lines, we);
    LongRect view;
    WEGetViewRect(&view, we);
    const SInt32 shown = view.bottom - view.top;
    if (height <= shown) {
        controldown(parts);
        return 1;
    }
    // A page is the view less 15 pixels, so consecutive pages overlap, and at most the height that
    // does not fit. With 200 shown of 1000 it is min(185, 800) = 185; from 700 with a maximum of
    // 800, page down then moves only min(185, 100) = 100.
    const SInt32 page = std::min(shown - 15, height - shown);
    switch (key) {
        case 1: value = 0; break;
        case 4: value = high; break;
        case 11: value -= std::min(page, value); break;
        case 12: value += std::min(page, high - value); break;
    }
    SetControl32BitValue(globcontrol, value);
    scrolltext();
    controldown(parts);
    return 1;
}

void rulerup(Handle parts) {
    if (!openvalid(parts) || globruler) return;
    spot part = getspot(parts, mainglobals.fieldidx);
    if (!fieldhasruler(&part)) return;
    Rect bounds;
    rulercontrolrect(&part, &bounds);
    const rulercontroldata data = rulerdatafor(&part, mainglobals.fieldwe);
    ControlRef ruler;
    // The hidden pen keeps the creation from drawing. ShowPen comes before the error test because
    // the two calls must balance on both paths.
    HidePen();
    const OSStatus err = CreateRulerControl(mainglobals.fieldwind, &bounds, &data, &ruler);
    ShowPen();
    if (err != noErr) return;
    refreshruler(ruler, mainglobals.fieldwind);
    SetControlVisibility(ruler, true, false);
    globruler = ruler;
}

// Clears globruler before disposing the control, so nothing can find the old reference. Unlike the
// scroll bar the ruler is not kept: rulerup builds it anew from the field's current settings.
void rulerdown() {
    const ControlRef ruler = globruler;
    if (!ruler) return;
    globruler = ControlRef();
    park(ruler, Rect{0, 0, 0, 0}, mainglobals.fieldwind);
    DisposeControl(ruler);
}

void runrulercontrol(Handle parts, Point where) {
    rulerup(parts);
    if (globruler && TestControl(globruler, where) != kControlNoPart) {
        // trackctl names the control only while TrackControl runs, and is cleared as soon as it
        // returns.
        mainglobals.trackctl = globruler;
        TrackControl(globruler, where, nullptr);
        mainglobals.trackctl = ControlRef();
    }
    rulerdown();
}

// Sends one click in the open field to its scroll bar, its ruler or its text. The result is 0, an
// embedded object's click result or the status of the scrollField message. *clicked ends as 1 only
// for an ordinary text click after which the field is still open.
SInt16 scrollclick(Handle parts, Point where, SInt16* clicked) {
    if (clicked) *clicked = 0;
    globscroll = false;
    mainglobals.objclickresult = 0;
    if (!openvalid(parts)) return 0;
    const SInt16 n = mainglobals.fieldidx;
    const spot part = getspot(parts, n);
    const WEReference we = mainglobals.fieldwe;
    Rect ruler, bar;
    rulercontrolrect(&part, &ruler);
    // Copied before any handler can run, so the position in time and the modifiers used below stay
    // those of this click even if mainglobals.event changes.
    const EventRecord event = mainglobals.event;
    // An embedded object's handler, or a drop of the dragged text, may close
    // or delete the field, or change it: the click ends with it.
    const sessionpart held(mainglobals.fieldwind, parts, n);
    auto stillopen = [&] {
        Handle list{};
        SInt16 index = -1;
        // A field that still exists but has another list or index counts as closed too, because
        // the code after the click goes on using parts and n.
        return held.holds(we, &list, &index) && mainglobals.fieldwe == we && list == parts && index == n;
    };
    // The first value tells whether the click is over, in which case scrollclick returns the
    // second at once. False means an ordinary text click, after which the ruler is still brought
    // up to date.
    auto textclick = [&]() -> std::pair<bool, SInt16> {
        mainglobals.objclickcount = 0;
        // A press in the selection of a field that allows dragging drags the
        // text; released unmoved, it is an ordinary click.
        if (mainglobals.allowdnd && (part.flags & allowdragflag) && !(event.modifiers & shiftKey)) {
            bool moved = false;
            (void)DragText(where, &moved);  // the drop did its own work, whatever its outcome
            if (moved) return {true, 0};
        }
        WEClick(where, event.modifiers, event.when, we);
        if (clicked) *clicked = 1;
        const bool open = stillopen();
        if (mainglobals.objclickresult || mainglobals.objclickcount == 1 || !open) {
            const SInt16 result = mainglobals.objclickresult;
            mainglobals.objclickresult = 0;
            mainglobals.objclickcount = 0;
            if (clicked) *clicked = 0;
            if (open) {
                // One fresh time goes to both dclick and the record, since a handler may have run
                // long after the event's own time. This happens only while the field is open, as
                // the record may otherwise be gone.
                const UInt32 now = TickCount();
                dclick(where, now);
                derefas<WERec>(we)->clickTime = now;
            }
            return {true, result};
        }
        mainglobals.objclickcount = 0;
        return {false, 0};
    };
    if (part.style == stylescrollfield || part.style == stylescrolllist) {
        controlrect(&part, &bar);
        Rect interior;
        getinterior(&interior);
        {
            // The narrowed clip lasts only for this block, so it is no longer in force when
            // scrollField is sent below.
            ClipGuard clip(withininterior(part.rect));
            if (PtInRect(where, &bar)) {
                controlup(parts, nullptr, nullptr, nullptr, true);
                if (globcontrol && TestControl(globcontrol, where) != kControlNoPart) {
                    mainglobals.trackctl = globcontrol;
                    TrackControl(globcontrol, where, &PcreateRTcontrollscroll);
                    mainglobals.trackctl = ControlRef();
                }
                controldown(parts);
            } else if (PtInRect(where, &ruler)) {
                runrulercontrol(parts, where);
                SetWERecDirtyFlag(we, 1);
            } else if (mainglobals.fieldflag1278) {
                return 0;
            } else {
                controlup(parts, nullptr, nullptr, nullptr, true);
                WEInstallScrollCallbackHook(we);
                dclick(where, event.when);
                const auto [ended, result] = textclick();
                // If the text scrolled during the click, calfieldrect may have taken the bar down
                // already; globcontrol is then null and this does nothing.
                controldown(parts);
                if (ended) return result;
                // Fetched again because the click may have changed the part since the first copy
                // was taken.
                spot now = getspot(parts, n);
                wefakerulercontrol(&now, we);
            }
            ValidWindowRect(mainglobals.curwind.window, &interior);
        }
        // Only a pass through scrolltext sets this, so a plain text or ruler click sends no
        // message.
        if (!globscroll) return 0;
        const SInt16 status = SInt16(sendscrollfield(parts, n));
        // Its handler may have taken the field away: the click went nowhere.
        if (clicked && !stillopen()) *clicked = 0;
        return status;
    }
    if (mainglobals.fieldflag1278) return 0;
    dclick(where, event.when);
    if (PtInRect(where, &ruler)) {
        ClipGuard clip(withininterior(part.rect));
        runrulercontrol(parts, where);
        SetWERecDirtyFlag(we, 1);
        return 0;
    }
    // These fields have no scroll bar to keep in step, so the callback is taken off before the
    // click.
    WERemoveScrollCallbackHook(we);
    const auto [ended, result] = textclick();
    if (ended) return result;
    spot now = getspot(parts, n);
    wefakerulercontrol(&now, we);
    return 0;
}
