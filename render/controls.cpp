// Native controls of version-4 buttons: made or brought up to date just
// before the part is drawn, drawn into the current port, then parked off
// screen (or kept on screen: a default button in browse mode, animated
// controls), disposed when the card is left or a property changes.
#include "render/controls.h"

#include "platform/appearance.h"
#include "foundation/flush.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "render/buttons.h"
#include "render/controlanimation.h"
#include "render/controlsettings.h"
#include "render/controlmenus.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "render/pens.h"
#include "render/pictinfo.h"
#include "render/icons.h"
#include "platform/icons.h"
#include "platform/resources.h"
#include "render/renderservices.h"
#include "render/spot.h"
#include "card/cardwindow.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "script/objread.h"
#include "storage/vir.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// All four edges are equal, so the rectangle is empty as well as far off screen. SquashControls
// and SquashThrobbers rely on this: they take an empty bounds rectangle as the sign that a control
// is already put away.
constexpr Rect parked{-30000, -30000, -30000, -30000};
// The starting clip of drawcontrolspot. It stays in force while a picture is captured or exported;
// otherwise getinterior replaces it.
constexpr Rect wideclip{-32767, -32767, 32767, 32767};
// The creator code under which this code keeps its own properties on a control: "Metl", whether it
// erases as in a metal window, and "Rect", the rectangle it was last brought up in.
constexpr OSType zizi = FOUR_CHAR_CODE("ZIZI");

// The part stores only the control's number, which may be 0 or belong to a control that is gone.
// Test livecontrol, or IsValidControlHandle on the result, before using it.
ControlRef partcontrol(const spot& s) { return ControlRef(spotcontrol(s)); }

bool livecontrol(const spot& s) { return spotcontrol(s) && IsValidControlHandle(partcontrol(s)); }

windrec windowrecord(const windloc* w) {
    // A missing handle, or one shorter than the record, gives an all-zero record, so callers can
    // test flags and short2 without checking the handle themselves.
    windrec r{};
    if (w && w->wind && GetHandleSize(w->wind) >= Size(sizeof(windrec))) r = loadrec<windrec>(derefread(w->wind));
    return r;
}

bool showsinvisibles() { return windowrecord(&mainglobals.curwind).flags & 0x80; }

bool metalwindow() { return windowrecord(&mainglobals.curwind).short2 == 11; }

std::string nameof(const spot& s) {
    Str255 name;
    spotname(s, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// A part that does not show its name gets an empty title. Builders that need the name in either
// case are handed nameof separately.
std::string titleof(const spot& s) { return (s.flags & spotshowname) ? nameof(s) : std::string(); }

SInt16 clampvalue(const spot& s, SInt16 low) {
    // The upper bound is raised to the lower one when the part's maximum lies below it, because
    // std::clamp requires low <= high. With low 1, maximum 0 and value 50 the range becomes 1 to 1
    // and the answer is 1.
    SInt16 lo = low, hi = std::max(lo, spotctlmaximum(s));
    return std::clamp(spotctlvalue(s), lo, hi);
}

void setsize(ControlRef c, const spot& s) {
    ControlSize size = ControlSize(getTabOrArrowOrBtnSize(&s));
    (void)SetControlData(c, 0, kControlSizeTag, sizeof size, &size);  // kinds without sizes ignore it
}

SInt16 currentdepth() {
    PixMapHandle pm = GetPortPixMap(GetQDPort());
    // Without a pixel map the depth is taken as 32.
    return pm ? GetPixDepth(pm) : 32;
}

// The radio buttons of a group, in order.
UInt16 membercount(ControlRef group) {
    // Answers 0 for a control that cannot hold others as well as for an empty group, so callers
    // use it to tell a radio group from a single button.
    UInt16 n = 0;
    return CountSubControls(group, &n) == noErr ? n : 0;
}

// Makes one radio button for each non-empty line of the data, embedded in a group control, and
// switches on the one whose text equals the title. "Red", an empty line and "Blue" with the title
// "blue" give two buttons with Blue on: case is ignored in the comparison, accents count.
ControlRef newradiogroup(spot* part, Handle data, const std::string& title) {
    WindowRef window = mainglobals.curwind.window;
    ControlRef group{};
    if (CreateRadioGroupControl(window, &parked, &group) != noErr) return ControlRef{};
    SetControlVisibility(group, false, false);
    if (part->flags & spotautobackground) SetControlColorProc(group, Pfindbehindcolor);
    std::string text(reinterpret_cast<const char*>(derefread(data)), size_t(GetHandleSize(data)));
    size_t at = 0;
    // The last item has no return after it: its end is the text's length, which puts the next
    // start one beyond the length and ends the loop. A return at the very end only yields an empty
    // item, which is skipped.
    while (at <= text.size()) {
        size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        if (item.empty()) continue;
        Str255 a, b;
        // Pascal strings carry their length in one byte, so both sides are cut to 255 bytes for
        // the comparison. The button itself is made from the whole item.
        a[0] = UInt8(std::min<size_t>(item.size(), 255)), std::memcpy(a + 1, item.data(), a[0]);
        b[0] = UInt8(std::min<size_t>(title.size(), 255)), std::memcpy(b + 1, title.data(), b[0]);
        ControlRef button{};
        if (CreateRadioButtonControl(window, &parked, item, EqualString(a, b, false, true) ? 1 : 0, true,
                                     &button) != noErr)
            break;
        setsize(button, *part);
        if (part->flags & spotautobackground) SetControlColorProc(button, Pfindbehindcolor);
        SetControlReference(button, GetControlReference(group));
        EmbedControl(button, group);
        SetControlVisibility(group, false, false);
    }
    // The range runs from 0 to the number of buttons really made, which is smaller than the number
    // of lines when a creation failed and ended the loop. It has to be set here, since docontrolup
    // does not write values to a group that has members.
    SetControl32BitMinimum(group, 0);
    SetControl32BitMaximum(group, membercount(group));
    SetControl32BitValue(group, spotctlvalue(*part));
    return group;
}

} // namespace

// True for 201 and for 203 to 230, except those listed as false. The answer is narrower than what
// docontrolup can build: that has cases for 221, 228 and 229 too.
bool typeisversion4(UInt16 style) {
    switch (style) {
        case 202: case 208: case 221: case 224: case 227: case 228: case 229: return false;
        default: return style == 201 || (style >= 203 && style <= 230);
    }
}

// Gives a button the starting values of its style and marks it as version 4. Style 213 gets 0 to
// 100 with value 50, style 206 gets 1 for all three, and a style without a case gets zeros. The
// control number is simply overwritten with 0, with nothing disposed of, so a control the part
// still holds must be released beforehand.
void make4spot(spot* part) {
    std::memset(part->fillpat, 0, 8);
    std::memset(part->penpat, 0, 8);
    SInt16 maximum = 0, minimum = 0, value = 0;
    switch (part->style) {
        case 201: case 207: maximum = 10; break;
        case 206: maximum = minimum = value = 1; break;
        case 209: case 213: case 214: case 215: case 216: case 217: maximum = 100, value = 50; break;
        case 210: case 230: case 218: maximum = 1, value = 1; break;
        case 205: case 211: case 212: case 219: case 220: case 221: case 222: case 223: case 225: case 226:
        case 228: case 229: maximum = 1; break;
        default: break;
    }
    setspotctlvalue(*part, value), setspotctlminimum(*part, minimum), setspotctlmaximum(*part, maximum);
    part->flags |= spotversion4;
    setspotcontrol(*part, 0);
}

// Takes back only the patterns and the flag. The control number and the control values stay as
// they are in the part.
void make3spot(spot* part) {
    std::memset(part->fillpat, 0, 8);
    std::memset(part->penpat, 0xFF, 8);
    part->flags &= ~spotversion4;
}

namespace {

// A radio button or check box less than 15 wide or 12 high: drawn as
// nothing and given no control, so that no click reaches it either.
bool toosmallforcontrol(const spot& part) {
    return (part.style == 203 || part.style == 204) &&
           (part.rect.right - part.rect.left < 15 || part.rect.bottom - part.rect.top < 12);
}

} // namespace

// Works in three stages: derive the value and the hilite part code from the style, update the
// existing control or make a new one, then run a common tail that applies values, state, title,
// place and visibility to either. Answers a null reference when the window is not valid, the part
// is too small, its style has no control or creation fails. On success the control stands at the
// part's rectangle, and docontroldown is the matching call that puts it away.
ControlRef docontrolup(spot* part, SInt16 isbackground) {
    ThemeDrawingStateGuard theme;
    NormalizeThemeDrawingState();
    WindowRef window = mainglobals.curwind.window;
    if (!IsValidWindowPtr(window)) return ControlRef{};
    // A button that is not yet version 4 is converted on its first draw, so everything below can
    // count on initialised control values.
    if (!(part->flags & spotversion4)) make4spot(part);
    if (toosmallforcontrol(*part)) return ControlRef{};
    std::string title = titleof(*part);
    Rect r = part->rect;
    const UInt16 style = part->style;
    const bool hilite = part->flags & spothilite;
    SInt16 value = 0, hilitepart = 1;
    // The control's range: the part's own, but a radio button's or check
    // box's control always runs to 2 (mixed) whatever the part keeps.
    bool rangetwo = false;
    switch (style) {
        case 201: case 207:
            // A hilited push or round button has value 10, an unhilited one 0. The same 10 serves
            // as the part code for HiliteControl in the tail.
            value = hilite ? 10 : 0, hilitepart = 10;
            // The maximum is set on each call so that the value 10 always lies inside the range
            // that setvalues writes; a lower maximum would cut it down.
            if (style == 207) setspotctlmaximum(*part, 10);
            break;
        case 203: case 204:
            // 0 is off, 1 on and 2 mixed. The mixed flag counts only together with the hilite: a
            // part with spotmixed but no hilite shows as off.
            value = !hilite ? 0 : (part->flags & spotmixed) ? 2 : 1;
            rangetwo = true;
            break;
        case 205:
            // A bevel button that keeps a value shows it, held within its range; any other shows
            // its hilite as 0 or 1.
            value = bevelkeepsvalue(part) ? clampvalue(*part, spotctlminimum(*part)) : SInt16(hilite);
            hilitepart = 10;
            break;
        case 206: value = clampvalue(*part, spotctlminimum(*part)), hilitepart = 0; break;
        case 214: case 215: case 218:
            if (livecontrol(*part)) {
                // Animation runs only with the browse tool, outside scrap drawing and in a window
                // that idles its controls. The setting is refreshed on each call, so a change of
                // tool takes effect at the next draw; it reaches only a control that already
                // exists.
                Boolean on = mainglobals.curwind.tool == toolbrowse && !mainglobals.scrapdrawing &&
                             windowidlescontrols(mainglobals.curwind);
                (void)SetControlData(partcontrol(*part), 0, kControlAnimatingTag, sizeof on, &on);
            }
            value = clampvalue(*part, spotctlminimum(*part)), hilitepart = 10;
            break;
        case 209: case 210: case 211: case 212: case 213: case 216: case 217: case 220: case 221: case 222:
        case 223: case 225: case 226: case 228: case 229: case 230:
            value = clampvalue(*part, spotctlminimum(*part)), hilitepart = 10;
            break;
        case 219: value = clampvalue(*part, spotctlminimum(*part)), hilitepart = 1; break;
        default: break;
    }
    ControlRef c = partcontrol(*part);
    const bool existing = spotcontrol(*part) && IsValidControlHandle(c);
    // The sign tells the two lists apart: part 12 of the card gets 12, part 12 of the background
    // gets -12. Pfindbehindcolor finds the part again from this number, and dumpspotcontrol reads
    // the sign.
    const SRefCon reference = SRefCon(isbackground ? -SInt32(part->id) : SInt32(part->id));
    if (existing) {
        Str255 want, have;
        want[0] = UInt8(std::min<size_t>(title.size(), 255)), std::memcpy(want + 1, title.data(), want[0]);
        GetControlTitle(c, have);
        // This is the step that clears a title which has become empty, because for most styles the
        // tail writes a title only when there is one. It also keeps the title of style 207 up to
        // date, which the tail leaves out.
        if (!EqualString(want, have, false, true)) SetControlTitleText(c, title);
        SetControlBounds(c, &r);
    } else {
        c = ControlRef{};
        OSStatus err = noErr;
        // New controls are made at the parked rectangle, so nothing shows on screen before the
        // tail has given them their values and their place.
        switch (style) {
            case 201: c = BuildPushButton(part, title); break;
            case 203: {
                // The name is a Pascal string: \x09 is the length of "radioData". A part with this
                // data becomes a group with one button for each line, and its title then names the
                // chosen button; without it the part is a single radio button.
                Handle data = spotmagicdata(*part, reinterpret_cast<const UInt8*>("\x09radioData"));
                if (data) {
                    c = newradiogroup(part, data, title);
                    if (c) SetControlReference(c, reference);
                } else {
                    err = CreateRadioButtonControl(window, &parked, title, value, (part->flags & spotautohilite) != 0, &c);
                    if (!err) setsize(c, *part);
                }
                break;
            }
            case 204: err = CreateCheckBoxControl(window, &parked, title, value, (part->flags & spotautohilite) != 0, &c); break;
            case 205:
                c = BuildBevelBtn(part, title, nameof(*part));
                // The value is worked out again after the builder has run, so that a range or
                // value the builder stored in the part is taken into account.
                if (bevelkeepsvalue(part)) value = clampvalue(*part, spotctlminimum(*part));
                break;
            // The builder changes the part's rectangle, so the copy taken at the start is read
            // again; otherwise the tail would move the popup back to its old bounds.
            case 206: c = BuildPopup(part, title, nameof(*part)), r = part->rect; break;
            case 207: {
                ControlButtonContentInfo content{kControlContentTextOnly, 0, 0};
                const SInt16 type = getContentType(part);
                // A round button takes only icon references, content types 0 and 5. With any other
                // type, or no icon number, it is made with the empty text-only content.
                if (spoticonid(*part) && (type == 0 || type == 5))
                    controlcontent(type, SInt32(spoticonid(*part)), false, &content);
                err = CreateRoundButtonControl(window, &parked, getTabOrArrowOrBtnSize(part) == 0 ? kControlSizeLarge
                                                                                                  : kControlSizeNormal,
                                               &content, &c);
                // No control has taken the content over when creation fails, so it has to be
                // released here.
                if (err) releasecontrolcontent(content);
                if (!err) {
                    SetControl32BitMaximum(c, 10);
                    // The range is read back from the control into the part, so that setvalues in
                    // the tail writes the same limits again instead of older ones.
                    setspotctlminimum(*part, SInt16(GetControl32BitMinimum(c)));
                    setspotctlmaximum(*part, SInt16(GetControl32BitMaximum(c)));
                    setspotctlvalue(*part, SInt16(GetControl32BitValue(c)));
                }
                break;
            }
            case 209:
                // The range 0 to 100 is only a start. The tail writes the part's own minimum and
                // maximum and then the value again, so a part that runs from 0 to 500 still ends
                // up with the right position.
                err = CreateSliderControl(window, &parked, value, 0, 100, UInt16(getOrientation(part)),
                                          spottickmarks(*part), true, nullptr, &c);
                break;
            // Tabs are counted from 1, so the lower bound is 1 whatever minimum the part keeps: a
            // stored value of 0 selects the first tab. Style 230 does the same for its segments.
            case 210: c = BuildTabs(part), value = clampvalue(*part, 1); break;
            case 211: {
                ControlButtonContentInfo none{kControlContentTextOnly, 0, 0};
                // The well is made empty and gets its picture or icon in a second step, so a part
                // without usable content still has a working well.
                err = CreateImageWellControl(window, &parked, &none, &c);
                ControlButtonContentInfo content{};
                if (!err && spoticonid(*part) &&
                    controlcontent(getContentType(part), SInt32(spoticonid(*part)), true, &content))
                    SetImageWellContentInfo(c, &content);
                if (!err && metalwindow()) ActivateControl(c);
                break;
            }
            case 212: err = CreateDisclosureButtonControl(window, &parked, value, true, &c); break;
            case 213:
                // A part without a view size gets 10.
                err = CreateScrollBarControl(window, &parked, value, spotctlminimum(*part), spotctlmaximum(*part),
                                             spotctlviewsize(*part) ? spotctlviewsize(*part) : 10, true, nullptr, &c);
                break;
            case 214:
                err = CreateProgressBarControl(window, &parked, value, spotctlminimum(*part), spotctlmaximum(*part),
                                               false, &c);
                break;
            case 215: err = CreateProgressBarControl(window, &parked, value, 0, 100, true, &c); break;
            case 216: err = CreateRelevanceBarControl(window, &parked, value, 0, 100, &c); break;
            case 217:
                err = CreateLittleArrowsControl(window, &parked, value, spotctlminimum(*part), spotctlmaximum(*part),
                                                1, &c);
                break;
            case 218: err = CreateChasingArrowsControl(window, &parked, &c); break;
            case 219:
                err = CreateDisclosureTriangleControl(window, &parked, kControlDisclosureTrianglePointRight, title, 0,
                                                      false, true, &c);
                break;
            case 220: case 221: c = BuildGroupBox(part, title); break;
            case 222:
                err = CreatePopupArrowControl(window, &parked, UInt16(getOrientation(part)),
                                              UInt16(getTabOrArrowOrBtnSize(part)), &c);
                break;
            case 223: err = CreatePlacardControl(window, &parked, &c); break;
            case 225: err = CreateWindowHeaderControl(window, &parked, false, &c); break;
            case 226: err = CreateWindowHeaderControl(window, &parked, true, &c); break;
            case 228: err = CreateSeparatorControl(window, &parked, &c); break;
            case 229: c = BuildDataBrowser(part, parked); break;
            case 230: c = BuildSegmentedControl(part), value = clampvalue(*part, 1), r = part->rect; break;
            // These two styles have no native control. Callers see the same null reference as
            // after a failure and draw nothing.
            case 224: case 227: return ControlRef{};
            // Any style without a case of its own becomes a plain push button. The older call
            // takes a Pascal string, hence the cut to 255 bytes.
            default: {
                Str255 t;
                t[0] = UInt8(std::min<size_t>(title.size(), 255)), std::memcpy(t + 1, title.data(), t[0]);
                c = NewControl(window, &parked, t, true, value, 0, 100, pushButProc, 0);
                break;
            }
        }
        // Both tests are needed: the Create calls report an error code, while the builders leave
        // err at noErr and answer a null reference.
        if (err != noErr || !c) {
            if (err == noErr && c) DisposeControl(c);
            return ControlRef{};
        }
        // For these styles a control that refuses its size counts as a failure. The part has not
        // been given the number yet, so disposing of the control leaves nothing in the part that
        // refers to it.
        if (style == 204 || style == 209 || style == 213 || style == 214 || style == 215 || style == 212) {
            ControlSize size = ControlSize(getTabOrArrowOrBtnSize(part));
            if (SetControlData(c, 0, kControlSizeTag, sizeof size, &size) != noErr) {
                DisposeControl(c);
                return ControlRef{};
            }
        }
        // Hidden until the tail shows it: changes to a hidden control draw nothing.
        SetControlVisibility(c, false, false);
        SetControlReference(c, reference);
        // From here on the part owns the control and dumpspotcontrol is what releases it. The
        // number is written only to the caller's record, so a caller working on a copy must store
        // it back in the list.
        setspotcontrol(*part, c.id);
        if (metalwindow()) {
            // Marks the control as standing in a metal window. Pfindbehindcolor later sets the
            // same property to 0 on a container that has other parts on it.
            UInt16 on = 1;
            SetControlProperty(c, zizi, FOUR_CHAR_CODE("Metl"), sizeof on, &on);
        }
        installcontrolhandlers(c, part, metalwindow());
    }
    // The common tail.
    if (style == 201 && (part->flags & spotdefault) && !mainglobals.effectrunning) {
        Boolean on = true;
        (void)SetControlData(c, 0, kControlPushButtonDefaultTag, sizeof on, &on);
    }
    // Passing null takes an earlier procedure away, so switching spotautobackground off works on
    // an existing control too.
    SetControlColorProc(c, (part->flags & spotautobackground) ? Pfindbehindcolor : nullptr);
    // The last value is made equal to the value about to be set, so that the triangle has no older
    // position to start from.
    if (style == 219) {
        UInt16 last = UInt16(value);
        (void)SetControlData(c, 0, kControlTriangleLastValueTag, sizeof last, &last);
    }
    // Three kinds do not get the part's numbers here: a popup, whose value belongs to its menu, a
    // radio control, which is dealt with further down once it is known whether it has members, and
    // a bevel button that hilites by itself.
    const bool ownsvalues = !(style == 206 || style == 203 || (style == 205 && (part->flags & spotautohilite)));
    auto setvalues = [&] {
        // The limits go first because a control holds its value within the range in force: setting
        // 50 while the old range is still 0 to 1 would leave 1.
        SetControl32BitMinimum(c, spotctlminimum(*part));
        SetControl32BitMaximum(c, rangetwo ? 2 : spotctlmaximum(*part));
        SetControl32BitValue(c, value);
    };
    if (ownsvalues) setvalues();
    if (style == 201 || style == 205 || style == 207 || style == 211) HiliteControl(c, hilite ? hilitepart : 0);
    if (part->flags & spotdisabled)
        DeactivateControl(c);
    else
        ActivateControl(c);
    // The font has to follow setspotcontrol, because setcontrolfont reaches the control through
    // the part. A radio control comes here even with an empty title, as its buttons need the font.
    if ((!title.empty() && style != 207) || style == 203) {
        setcontrolfont(part);
        SetControlTitleText(c, title);
    }
    // This brings a new control in from the parked place. For popups and segments r is by now the
    // rectangle their builder chose.
    SetControlBounds(c, &r);
    // Must come after the colour procedure is installed and the bounds are set, because the
    // background depends on both.
    SetUpControlBackground(c, currentdepth(), true);
    // A group only has its buttons laid out, since its range and value were set when it was made.
    // A single radio button has no members and receives its values here for the first time.
    if (style == 203 || style == 205) {
        if (UInt16 n = membercount(c))
            mapRadioGroupMembers(part, n, r);
        else if (ownsvalues || style == 203)
            setvalues();
    }
    // While the background is being edited, card controls are brought up but kept hidden, except
    // when a picture is being captured.
    const bool hidden = mainglobals.curwind.editback && !isbackground && !mainglobals.capturing;
    SetControlVisibility(c, !hidden, false);
    SetControlProperty(c, zizi, FOUR_CHAR_CODE("Rect"), sizeof r, &r);
    return c;
}

// The counterpart of docontrolup: decides by style whether the control stays on screen, is parked
// for the next draw or is disposed of. It does nothing for a part without a live control or for a
// control without a window.
void docontroldown(spot* part) {
    if (!isversion4button(*part) || !livecontrol(*part)) return;
    ControlRef c = partcontrol(*part);
    WindowRef owner = GetControlOwner(c);
    if (!owner) return;
    auto park = [&] {
        SetControlVisibility(c, false, false);  // first: a visible control draws itself when moved
        SetControlBounds(c, &parked);
    };
    const SInt16 tool = mainglobals.curwind.tool;
    GrafPtr port = GetWindowPort(owner);
    Rect portbounds{};
    GetPortBounds(port, &portbounds);
    Rect onwindow = part->rect;
    // Moves the part's rectangle from port coordinates to window coordinates. With the port's
    // origin at left 10, top 20, a part at left 110, top 70 comes out at left 100, top 50.
    OffsetRect(&onwindow, SInt16(-portbounds.left), SInt16(-portbounds.top));
    switch (part->style) {
        case 201: {
            // A default button stays on screen only with tools 100 and 101, outside effects, while
            // the pen is showing (a negative pen visibility means hidden) and when it is clear of
            // the scroll bars. In every other case it is parked.
            if ((tool == 100 || tool == 101) && !mainglobals.effectrunning && (part->flags & spotdefault) &&
                GetPortPenVisibility(port) >= 0) {
                Rect drawn = part->rect;
                drawn.bottom += 2, drawn.right += 2;
                if (!touchesScrollbar(&mainglobals.curwind, &drawn)) {
                    SetControlBounds(c, &onwindow);
                    return;
                }
            }
            // Parked before the default mark is taken off, so the change is made to a hidden
            // control and cannot be seen.
            park();
            Boolean off = false;
            (void)SetControlData(c, 0, kControlPushButtonDefaultTag, sizeof off, &off);
            return;
        }
        case 206:
            // A button made a popup while its control is being tracked (a
            // handler set its style): the control is only put away here,
            // and the tracker releases it once the mouse is up.
            if (c == mainglobals.trackctl) {
                park();
                return;
            }
            // A popup's control is not kept between draws: it goes together with its menu, and
            // docontrolup builds both again next time.
            dumpspotcontrol(part);
            setspotcontrol(*part, 0);
            return;
        case 205: case 207: case 210: case 211: park(); return;
        default: {
            const bool shown = (part->flags & spotvisible) || showsinvisibles();
            // Only a shown part can stay: one with the default flag, or one of the animated styles
            // 214, 215 and 218. It is left where docontrolup put it unless it comes near a scroll
            // bar.
            const bool idles = shown && ((part->flags & spotdefault) || part->style == 218 || part->style == 214 ||
                                         part->style == 215);
            if (idles && !touchesScrollbar(&mainglobals.curwind, &onwindow)) return;
            park();
            // The buttons of a group have bounds of their own, so they are hidden as well as the
            // group.
            if (part->style == 203)
                if (UInt16 n = membercount(c)) mapRadioGroupMembers(part, n, parked);
            return;
        }
    }
}

namespace {

void releasemenu(MenuRef menu) {
    if (!menu) return;
    // The menu leaves the menu list before it is disposed of, or the list would keep pointing at
    // freed memory. A menu with ID 0 has no entry to remove.
    if (MenuID id = GetMenuID(menu)) DeleteMenu(id);
    DisposeMenu(menu);
}

} // namespace

// Detaches and releases what the control holds (menus, icons, pictures) and then disposes of the
// control itself. A number whose control is already gone is just cleared. The cleared number is in
// the caller's record, so a caller with a copy has to put it back in the list.
void dumpspotcontrol(spot* part) {
    if (!isversion4button(*part) || !spotcontrol(*part)) return;
    ControlRef c = partcontrol(*part);
    if (!IsValidControlHandle(c)) {
        setspotcontrol(*part, 0);
        return;
    }
    // A control under the mouse must outlive its tracking. It is taken down and brought up again
    // to show the part's present state, the part keeps its number, and the disposal is left for
    // later through the flag. docontroldown only parks a tracked popup, so the two methods do not
    // call each other without end.
    if (c == mainglobals.trackctl) {
        docontroldown(part);
        docontrolup(part, GetControlReference(c) < 0);
        mainglobals.deferreddispose = 1;
        return;
    }
    setspotcontrol(*part, 0);
    SetControlVisibility(c, false, false);
    SetControlBounds(c, &parked);
    // A popup is left out because docontroldown disposes of one after every draw: invalidating its
    // area would ask for another draw, which would dispose of it again, and so on.
    if (part->style != 206 && GetControlOwner(c)) InvalWindowRect(GetControlOwner(c), &part->rect);
    switch (part->style) {
        case 205: {
            MenuRef menu{};
            if (GetBevelButtonMenuHandle(c, &menu) == noErr && menu) {
                // The control is given an empty menu reference first, so that it no longer refers
                // to the menu when that is released.
                MenuRef none{};
                (void)SetControlData(c, 0, kControlBevelButtonMenuRefTag, sizeof none, &none);
                releasemenu(menu);
            }
            ControlButtonContentInfo content{};
            Size got = 0;
            if (GetControlData(c, 0, kControlBevelButtonContentTag, sizeof content, &content, &got) == noErr)
                releasecontrolcontent(content);
            break;
        }
        case 211: {
            ControlButtonContentInfo content{};
            Size got = 0;
            if (GetControlData(c, 0, kControlImageWellContentTag, sizeof content, &content, &got) == noErr)
                releasecontrolcontent(content);
            break;
        }
        case 210:
            // Tabs are counted from 1 up to the control's maximum. Each has its image replaced by
            // text-only content before the image is released; a tab whose content cannot be read
            // is passed over and the rest still follow.
            for (SInt32 tab = 1; tab <= GetControl32BitMaximum(c); ++tab) {
                ControlButtonContentInfo content{}, none{kControlContentTextOnly, 0, 0};
                Size got = 0;
                if (GetControlData(c, ControlPartCode(tab), kControlTabImageContentTag, sizeof content, &content,
                                   &got) != noErr)
                    continue;
                (void)SetControlData(c, ControlPartCode(tab), kControlTabImageContentTag, sizeof none, &none);
                releasecontrolcontent(content);
            }
            break;
        case 206: case 220: case 221: {
            MenuRef menu = GetControlPopupMenuHandle(c);
            if (menu) {
                // Detached before the release, so that disposing of the control does not reach a
                // menu that is already gone.
                SetControlPopupMenuHandle(c, MenuRef{});
                releasemenu(menu);
            }
            break;
        }
        default: break;
    }
    DisposeControl(c);
}

void disposespotcontrol(spot* part) { dumpspotcontrol(part); }

// Run through a whole list to release its controls. Each entry is changed as a copy and written
// back, which also removes the control number from the stored part. List fields of styles 302 and
// 303 have their list mode switched off instead.
void putdowncontrols(Handle parts) {
    for (Size i = 0; i < spotcount(parts); ++i) {
        spot s = getspot(parts, i);
        if (isversion4button(s) && spotcontrol(s)) {
            if (livecontrol(s)) {
                ControlRef c = partcontrol(s);
                // Range and value are saved into the part first, because they cannot be read once
                // the control is disposed of; the next docontrolup starts from them.
                setspotctlminimum(s, SInt16(GetControl32BitMinimum(c)));
                setspotctlmaximum(s, SInt16(GetControl32BitMaximum(c)));
                setspotctlvalue(s, SInt16(GetControl32BitValue(c)));
            }
            dumpspotcontrol(&s);
            putspot(parts, i, s);
        } else if ((s.style == 302 || s.style == 303) && s.cls == classfield) {
            setlistmode(&s, false);
            putspot(parts, i, s);
        }
    }
}

// Changes only the control and leaves the part as it is, so the caller must keep the part's own
// value and flags in step, or the next docontrolup will put the old state back. Without a live
// control nothing happens.
void setspotcontrolstate(const spot* part, SInt16 value, SInt16 hilite) {
    if (!part || !livecontrol(*part)) return;
    ControlRef c = partcontrol(*part);
    SetControl32BitValue(c, value);
    if (part->style == 201 || part->style == 205 || part->style == 207 || part->style == 211) HiliteControl(c, hilite);
}

// Without all, only tabs and popups lose their controls. The other styles keep theirs, and
// docontrolup brings them up to date at the next draw.
void lowflushpart(spot* part, bool all) {
    if (all || part->style == 210 || part->style == 206) dumpspotcontrol(part);
}

// Drops the controls of a window, a card, a background or a single part, depending on the kind of
// reference, and redraws it if its window can be drawn. A nonzero all drops every kind of control,
// zero only those lowflushpart picks.
void lowflush(const objread* ref, SInt16 all) {
    if (!ref) return;
    const windloc& w = ref->location;
    const bool drawable = IsValidWindowPtr(w.window);
    const bool penshown = drawable && GetPortPenVisibility(GetWindowPort(w.window)) >= 0;
    // Each entry is invalidated while it still has its control, then flushed as a copy and written
    // back; without the write the list would keep the number of a disposed control. A window's
    // lists are not invalidated, because drawread follows for the whole window.
    auto flushlist = [&](Handle list, bool invalidate) {
        for (Size i = 0; i < spotcount(list); ++i) {
            if (invalidate) invalspot(list, SInt16(i));
            spot s = getspot(list, i);
            lowflushpart(&s, all != 0);
            putspot(list, i, s);
        }
    };
    switch (ref->kind) {
        case objwind:
            flushlist(w.cardspots, false);
            flushlist(w.backspots, false);
            if (penshown) drawread(ref);
            break;
        case objcard:
        case objback:
            flushlist(ref->kind == objcard ? w.cardspots : w.backspots, drawable);
            if (drawable) drawread(ref);
            break;
        case objpart: {
            Handle list = ref->partlist;
            // A reference may have outlived its part, so the index is checked against the list as
            // it is now.
            if (!list || ref->partindex < 0 || ref->partindex >= spotcount(list)) return;
            if (drawable) invalspot(list, ref->partindex);
            spot s = getspot(list, ref->partindex);
            lowflushpart(&s, all != 0);
            putspot(list, ref->partindex, s);
            // A hidden part is not redrawn unless its window shows invisible parts.
            if (drawable && ((s.flags & spotvisible) || (windowrecord(&w).flags & 0x80)) && penshown) drawread(ref);
            break;
        }
        default: break;
    }
}

bool touchesScrollbar(const windloc* location, const Rect* r) {
    if (!location || !r) return false;
    Rect grown = *r;
    // Negative insets enlarge the rectangle by 6 on every side, so coming near a bar counts as
    // touching it. With a bar starting at 300, a part ending at 295 grows to 301 and touches; one
    // ending at 290 grows to 296 and does not.
    InsetRect(&grown, -6, -6);
    for (ControlRef bar : {location->hscroll, location->vscroll}) {
        if (!IsValidControlHandle(bar) || !IsControlVisible(bar)) continue;
        Rect b, common;
        GetControlBounds(bar, &b);
        if (SectRect(&grown, &b, &common)) return true;
    }
    return false;
}

// Puts away every control of the window's card and background except the one being tracked. The
// controls are kept, not disposed of, so docontrolup or UnsquashDefaults can bring them back.
void SquashControls(const windloc* given) {
    if (!given) return;
    // Another window's record is current while its controls are parked.
    const windloc record = *given;
    const windloc* location = &record;
    // Puts the current window back on every way out. When the given window was already current
    // nothing is restored, so that changes made to curwind in the meantime are not lost.
    struct Scope {
        windloc saved;
        bool changed;
        ~Scope() {
            if (changed) mainglobals.curwind = saved;
        }
    } scope{mainglobals.curwind, record.window != mainglobals.curwind.window};
    if (scope.changed) mainglobals.curwind = record;
    for (Handle list : {location->cardspots, location->backspots}) {
        bool changed = false;
        for (Size i = 0; i < spotcount(list); ++i) {
            spot s = getspot(list, i);
            if (!isversion4button(s) || !spotcontrol(s) || partcontrol(s) == mainglobals.trackctl) continue;
            ControlRef c = partcontrol(s);
            if (!IsValidControlHandle(c)) {
                setspotcontrol(s, 0);
                putspot(list, i, s);
                continue;
            }
            Rect b;
            GetControlBounds(c, &b);
            // An empty rectangle means already parked. A radio group is handled all the same,
            // because its buttons have places of their own and may still be in view.
            if (EmptyRect(&b) && s.style != 203) continue;
            SetControlVisibility(c, false, false);
            if (s.style == 206) {
                // A popup is parked at its own width and 20 high instead of in an empty rectangle:
                // a part 120 wide gets a right edge of -29880. As these bounds are not empty, a
                // later call handles it again.
                Rect p{-30000, -30000, -29980, SInt16(-30000 + (s.rect.right - s.rect.left))};
                SetControlBounds(c, &p);
            } else {
                SetControlBounds(c, &parked);
                if (s.style == 203)
                    if (UInt16 n = membercount(c)) mapRadioGroupMembers(&s, n, parked);
            }
            SetControlVisibility(c, false, false);
            changed = true;
        }
        if (changed && location->proj) {
            const ChangesAsOf own(0);  // controls put away: the player's own change
            noteerr(changevir(location->proj, list == location->cardspots ? location->cardrec : location->backrec));
        }
    }
}

// Parks the controls that docontroldown left on screen for their default flag, if the part is
// shown. The flag alone decides: an animated control without it stays where it is.
// UnsquashDefaults is the way back.
void SquashThrobbers(const windloc* location) {
    if (!location) return;
    for (Handle list : {location->cardspots, location->backspots}) {
        for (Size i = 0; i < spotcount(list); ++i) {
            spot s = getspot(list, i);
            if (!isversion4button(s) || !spotcontrol(s) || partcontrol(s) == mainglobals.trackctl) continue;
            // A number whose control no longer exists is cleared in the stored part too, so it is
            // not looked up again.
            if (!livecontrol(s)) {
                setspotcontrol(s, 0);
                putspot(list, i, s);
                continue;
            }
            if (!(s.flags & spotdefault) || !((s.flags & spotvisible) || showsinvisibles())) continue;
            ControlRef c = partcontrol(s);
            Rect b;
            GetControlBounds(c, &b);
            if (EmptyRect(&b)) continue;
            SetControlVisibility(c, false, false);
            SetControlBounds(c, &parked);
        }
    }
}

// Brings default and animated controls back to their places after they were parked. It does
// nothing when no window is open, the window is not valid or flag1786 is set. Parts that have no
// control number are left for their next draw.
void UnsquashDefaults(const windloc* location, SInt16 invalidate) {
    if (!mainglobals.windcount || !location || !location->wind || !IsValidWindowPtr(location->window) ||
        mainglobals.flag1786)
        return;
    GrafPtr port = GetWindowPort(location->window);
    Rect portbounds{};
    GetPortBounds(port, &portbounds);
    const bool invisibles = windowrecord(location).flags & 0x80;
    for (Handle list : {location->cardspots, location->backspots}) {
        const bool background = list == location->backspots;
        for (Size i = 0; i < spotcount(list); ++i) {
            spot s = getspot(list, i);
            if (!isversion4button(s) || !spotcontrol(s)) continue;
            if (!((s.flags & spotvisible) || invisibles)) continue;
            if (!((s.flags & spotdefault) || s.style == 218 || s.style == 214 || s.style == 215)) continue;
            if (partcontrol(s) == mainglobals.trackctl) continue;
            // The part had a control that has since gone, so a new one is made, and its number is
            // stored in the list before the control is used.
            if (!livecontrol(s)) {
                setspotcontrol(s, 0);
                docontrolup(&s, background);
                putspot(list, i, s);
                if (!livecontrol(s)) continue;
            }
            ControlRef c = partcontrol(s);
            Rect r = s.rect;
            // Control bounds are in window coordinates, so the port's origin is taken off, as in
            // docontroldown.
            OffsetRect(&r, SInt16(-portbounds.left), SInt16(-portbounds.top));
            // A control near a scroll bar stays parked. Style 216 is exempt from this test.
            if (s.style != 216 && touchesScrollbar(location, &r)) continue;
            if ((location->tool == 100 || location->tool == 101) && !mainglobals.effectrunning &&
                (s.flags & spotdefault)) {
                Boolean on = true;
                (void)SetControlData(c, 0, kControlPushButtonDefaultTag, sizeof on, &on);
            }
            SetControlBounds(c, &r);
            // While the background is being edited, only the background's controls become visible.
            SetControlVisibility(c, !(location->editback && !background), false);
            if (invalidate && s.style != 224) InvalWindowRect(location->window, &s.rect);
        }
    }
}

// Finds the theme brush for a window's background in three steps: the high byte of themebg when it
// is not 0, else its low byte as a choice from 1 to 8, else a brush by the window's short2. A
// window without a full record gets 1.
SInt16 getheme(const windloc* location) {
    if (!location || !location->wind || GetHandleSize(location->wind) < Size(sizeof(windrec))) return 1;
    windrec w = loadrec<windrec>(derefread(location->wind));
    if (w.themebg >> 8) return SInt16(w.themebg >> 8);
    static constexpr SInt16 backgrounds[] = {15, 1, 3, 7, 16, 10, 9, 5};
    // The low byte counts from 1 and the table from 0: a themebg of 4 has a zero high byte and
    // picks the fourth entry, 7. A low byte of 0 or above 8 falls through to the window kinds.
    if ((w.themebg & 0xFF) >= 1 && (w.themebg & 0xFF) <= 8) return backgrounds[(w.themebg & 0xFF) - 1];
    switch (w.short2) {
        case 0: case 2: case 7: case 8: case 10: case 11: return 5;
        case 3: case 5: return 1;
        case 6: case 9: return 7;
        default: return 15;
    }
}

// Only a part with spotautodim can be grayed, and never in scrap drawing. It is grayed when its
// window is not hilited or, in a hilited window, when the root control is inactive; a window
// without a root control counts as active.
bool bgShouldBeGrayed(const spot* part) {
    if (!part || !(part->flags & spotautodim) || mainglobals.scrapdrawing) return false;
    WindowRef window = mainglobals.curwind.window;
    if (!IsValidWindowPtr(window)) return false;
    if (!IsWindowHilited(window)) return true;
    ControlRef root{};
    return GetRootControl(window, &root) == noErr && !IsControlActive(root);
}

namespace {

// A graphic holds parts only in the listed styles, and only when it is filled and has no alts. A
// button does so when its style is one that Pfindbehindcolor can paint a background for.
bool iscontainer(const spot& s) {
    if (s.cls == classgraphic)
        return (s.style == 100 || s.style == 101 || s.style == 102 || s.style == 103 || s.style == 104 ||
                s.style == 107) &&
               spotfilled(s) && !s.alts;
    if (s.cls == classbutton)
        return s.style == 210 || s.style == 211 || s.style == 221 || s.style == 223 || s.style == 225 || s.style == 226;
    return false;
}

// Whether the candidate holds the part: every corner of the part inside it
// (its bottom and right edges outside).
bool holds(const spot& candidate, const Rect& r, bool invisibles) {
    const Rect& c = candidate.rect;
    if (EmptyRect(&c) || !((candidate.flags & spotvisible) || invisibles) || !iscontainer(candidate)) return false;
    // Top and left edges belong to the container, bottom and right do not. In a container from 0
    // to 100 a part whose right edge is 99 is held, one whose right edge is 100 is not.
    auto in = [&](SInt16 v, SInt16 h) { return v >= c.top && v < c.bottom && h >= c.left && h < c.right; };
    return in(r.top, r.left) && in(r.top, r.right) && in(r.bottom, r.left) && in(r.bottom, r.right);
}

} // namespace

// Looks for the container a button stands on. On success it answers 1 and changes both list and
// index to name the container; otherwise it answers 0 and leaves them as they were. The list is
// compared with the current window's, so that window must be the part's own.
SInt16 spotparent(Handle* list, SInt16* index) {
    if (!list || !*list || !index || *index < 0 || *index >= spotcount(*list)) return 0;
    const spot s = getspot(*list, *index);
    if (!isversion4button(s) || EmptyRect(&s.rect)) return 0;
    const bool invisibles = showsinvisibles();
    const windloc& w = mainglobals.curwind;
    // Goes down from the part, so of several containers around it the one nearest below in the
    // list wins.
    for (SInt16 i = SInt16(*index - 1); i >= 0; --i)
        if (holds(getspot(*list, i), s.rect, invisibles)) return *index = i, 1;
    // A card part may also stand on a background part. All background parts qualify, so the search
    // starts at the last one.
    if (*list == w.cardspots && w.backspots) {
        for (SInt16 i = SInt16(spotcount(w.backspots) - 1); i >= 0; --i)
            if (holds(getspot(w.backspots, i), s.rect, invisibles)) return *list = w.backspots, *index = i, 1;
    }
    return 0;
}

namespace {

// The open-window record of the control's window made current, the colour
// table of the part's list in force, and both put back, for a scope.
class BehindScope {
public:
    explicit BehindScope(WindowRef owner) : saved_(mainglobals.curwind), clut_(mainglobals.curclut) {
        // For the current window there is nothing to switch, but the colour table is still put
        // back at the end, because Pfindbehindcolor changes it. The window also stays as it is
        // when getwind finds no record.
        if (owner == mainglobals.curwind.window) return;
        windloc record{};
        if (getwind(owner, &record)) mainglobals.curwind = record, changed_ = true;
    }
    ~BehindScope() {
        if (changed_) mainglobals.curwind = saved_;
        mainglobals.curclut = clut_;
    }
    // Copying is ruled out, since a second object would restore the saved state a second time.
    BehindScope(const BehindScope&) = delete;
    BehindScope& operator=(const BehindScope&) = delete;

private:
    windloc saved_;
    Handle clut_;
    bool changed_ = false;
};

// A metal window's controls erase with the textured theme, others the standard way.
void eraseprocsfor(ControlRef control, WindowRef owner) {
    GrafPtr port = GetQDPort();
    if (!port) return;
    if (IsMetalWindow(owner)) {
        UInt16 on = 1;
        SetControlProperty(control, zizi, FOUR_CHAR_CODE("Metl"), sizeof on, &on);
        setmetaleraseprocs(port);
    } else {
        setstandarderaseprocs(port);
    }
}

} // namespace

// Prepares the port so that a control erases to what lies behind it. The control's reference leads
// to its part, spotparent to the container below, and the container's style or fill to the brush
// or colour. Messages other than background setup answer 1; so does a part without a container,
// after the window's theme background has been set.
OSStatus Pfindbehindcolor(ControlRef control, SInt16 message, SInt16 depth, Boolean color) {
    if (!IsValidControlHandle(control)) return controlHandleInvalidErr;
    if (message != kControlMsgSetUpBackground) return 1;
    WindowRef owner = GetControlOwner(control);
    if (!owner) return 0;
    BehindScope scope(owner);
    eraseprocsfor(control, owner);
    const windloc& w = mainglobals.curwind;
    const SInt32 reference = SInt32(GetControlReference(control));
    Handle list = reference < 0 ? w.backspots : w.cardspots;
    // Colours are looked up in the table of the list the part belongs to. BehindScope puts the
    // former table back on return.
    mainglobals.curclut = reference < 0 ? w.backclut : w.cardclut;
    const UInt32 id = UInt32(reference < 0 ? -reference : reference);
    SInt16 index = -1;
    for (Size i = 0; i < spotcount(list); ++i)
        if (getspot(list, i).id == id) {
            index = SInt16(i);
            break;
        }
    if (index >= 0) {
        const Rect r = getspot(list, index).rect;
        if (EmptyRect(&r)) return 0;
    }
    // A control whose part is not in the list, and a part that stands on nothing, both get the
    // window's own background. After a successful search, list and index refer to the container
    // instead of the part.
    if (index < 0 || !spotparent(&list, &index)) {
        SetThemeBackground(getheme(&w), depth, color);
        eraseprocsfor(control, owner);
        return 1;
    }
    // In a metal window the container's background is erased the standard way.
    struct Standard {
        WindowRef owner;
        // Being a destructor, this runs at every return below, after the brush has been set.
        ~Standard() {
            if (IsMetalWindow(owner) && GetQDPort()) setstandarderaseprocs(GetQDPort());
        }
    } standard{owner};
    const spot container = getspot(list, index);
    if (IsMetalWindow(owner) && isversion4button(container) && livecontrol(container)) {
        UInt16 off = 0;
        SetControlProperty(partcontrol(container), zizi, FOUR_CHAR_CODE("Metl"), sizeof off, &off);
    }
    Rect area;
    calcspot(list, index, &area);
    // Scrap drawing always counts as active, so a copied picture is not dimmed. Otherwise the
    // window must be hilited and its root control active; a window that has no root control
    // passes.
    const bool active = mainglobals.scrapdrawing || (IsWindowHilited(owner) && [&] {
                            ControlRef root{};
                            return GetRootControl(owner, &root) != noErr || IsControlActive(root);
                        }());
    const ThemeDrawState state = active ? kThemeStateActive : kThemeStateInactive;
    if (container.cls == classbutton) {
        // The container's own rectangle is handed over, so that the theme's background lines up
        // with the container and not with the small control on it.
        switch (container.style) {
            case 211: SetThemeBackground(29, depth, color); break;
            case 210: ApplyThemeBackground(kThemeBackgroundTabPane, &container.rect, state, depth, color); break;
            case 223: ApplyThemeBackground(kThemeBackgroundPlacard, &container.rect, state, depth, color); break;
            case 225: ApplyThemeBackground(kThemeBackgroundWindowHeader, &container.rect, state, depth, color); break;
            case 226:
                ApplyThemeBackground(kThemeBackgroundListViewWindowHeader, &container.rect, state, depth, color);
                break;
            case 221:
                ApplyThemeBackground(kThemeBackgroundSecondaryGroupBox, &container.rect, state, depth, color);
                break;
            default: break;
        }
        return 0;
    }
    // A theme brush takes precedence over the container's pattern and colours.
    if (UInt8 brush = spotbyte(container, spotfield::themefill)) {
        SetThemeBackground(brush, depth, color);
        return 0;
    }
    const Pattern fill = spotfillpat(container);
    bool solid = true;
    // The control can erase with only one colour, so a patterned fill is reduced to one: the fore
    // colour when all eight pattern bytes are 0xFF, the back colour otherwise. A single byte of
    // 0xFE is enough to choose the back colour.
    for (UInt8 b : fill.pat) solid = solid && b == 0xFF;
    RGBColor colour = clutcolor(solid ? spotbyte(container, spotfield::fillfore) : spotbyte(container, spotfield::fillback));
    if ((container.flags & spotautodim) && !mainglobals.scrapdrawing && !active) grayFillRGB(&colour);
    // The theme brush is set first and the colour after it; the other way round the brush would
    // replace the colour.
    SetThemeBackground(15, depth, color);
    RGBBackColor(&colour);
    return 0;
}

namespace {

// The icon's bytes plotted into a 32 by 32 picture, recorded in an 8-bit world.
PicHandle iconaspicture(Handle icon, bool disabled) {
    const Rect r{0, 0, 32, 32};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 8, &r, CTabHandle{}, GDHandle{}, 0) != noErr || !world) return PicHandle{};
    CGrafPtr savedport{};
    GDHandle saveddevice{};
    GetGWorld(&savedport, &saveddevice);
    // OpenPicture records in the current port, so the offscreen world has to be current before the
    // picture is opened.
    SetGWorld(world, GDHandle{});
    PicHandle picture = OpenPicture(&r);
    if (picture) {
        (void)PlotIconHandle(&r, kAlignNone, disabled ? kTransformDisabled : kTransformNone, icon);  // bad data: an empty picture
        ClosePicture();
    }
    // The former port comes back before the world is disposed of, or the current port would be one
    // that no longer exists.
    SetGWorld(savedport, saveddevice);
    DisposeGWorld(world);
    return picture;
}

} // namespace

PicHandle GetIconAsPICT(const spot* part) {
    if (!part) return PicHandle{};
    UInt8 bytes[128];
    // 128 bytes are one 32 by 32 icon at one bit per pixel. They are copied into a handle because
    // the plotting call takes one; that handle is disposed of here, while the picture goes to the
    // caller.
    if (!geticon(spoticonid(*part), bytes)) return PicHandle{};
    Handle icon{};
    if (PtrToHand(bytes, &icon, 128) != noErr) return PicHandle{};
    PicHandle picture = iconaspicture(icon, part->flags & spotdisabled);
    DisposeHandle(icon);
    return picture;
}

PicHandle GetIconResourceAsPICT(const spot* part) {
    if (!part) return PicHandle{};
    Handle icon = GetIcon(SInt16(spoticonid(*part)));
    if (!icon) return PicHandle{};
    // A resource shorter than a full icon gives no picture, because plotting would read beyond its
    // end.
    PicHandle picture = GetHandleSize(icon) >= 128 ? iconaspicture(icon, part->flags & spotdisabled) : PicHandle{};
    // The handle belongs to the Resource Manager, so it is released rather than disposed of.
    ReleaseResource(icon);
    return picture;
}

SInt16 imagewellisbroken() { return 0; }
// The classic appearance manager is not there: its branches are for older systems.
SInt16 hasAppearanceMgr() { return 0; }
SInt16 hasContextualMenus() { return 1; }

// --- drawing ---------------------------------------------------------------------------------

namespace {

void focusring(const spot& s, ControlRef c) {
    const bool active = IsValidWindowPtr(mainglobals.curwind.window) && IsWindowHilited(mainglobals.curwind.window);
    // For a push button the ring is built from the part's rectangle made 2 taller. Both corner
    // diameters equal the height, which gives half-round ends: a part 20 high gets a shape 22 high
    // with 22 by 22 corners.
    if (s.style == 201) {
        Rect r = s.rect;
        r.bottom += 2;
        RgnHandle rgn = NewRgn();
        OpenRgn();
        FrameRoundRect(&r, SInt16(r.bottom - r.top), SInt16(r.bottom - r.top));
        CloseRgn(rgn);
        DrawThemeFocusRegion(rgn, active);
        DisposeRgn(rgn);
        return;
    }
    // The other styles are asked for their structure and content regions, and a ring is drawn
    // around each one the control can give. Style 216 has its regions made one pixel larger on
    // each side.
    for (ControlPartCode which : {kControlStructureMetaPart, kControlContentMetaPart}) {
        RgnHandle rgn = NewRgn();
        if (GetControlRegion(c, which, rgn) == noErr) {
            if (s.style == 216) InsetRgn(rgn, -1, -1);
            DrawThemeFocusRegion(rgn, active);
        }
        DisposeRgn(rgn);
    }
}

bool offscreendrawing() {
    return mainglobals.capturing || mainglobals.exporting;  // pictures are recorded while capturing
}

// One full cycle of a native control: bring it up, draw it within the visible area, put it away.
// While this runs, drawnspot and drawnidx name the part being drawn; they are reset at the end
// even when no control could be made.
void drawcontrolspot(spot* part, Handle list, SInt16 index, bool imagewell) {
    const bool background = list && list == mainglobals.curwind.backspots;
    mainglobals.drawnspot = list;
    mainglobals.drawnidx = index;
    if (GetQDPort()) {
        ThemeDrawingStateGuard theme;
        NormalizeThemeDrawingState();
        RgnHandle savedclip = NewRgn();
        GetClip(savedclip);
        // Parts without a control draw nothing here. The clip saved before is still restored and
        // its region released.
        if (ControlRef c = docontrolup(part, background)) {
            Rect clip = wideclip;
            if (!offscreendrawing()) getinterior(&clip);
            // The drawn rectangle of the list's entry, and the rectangle the
            // builder may just have given the part.
            Rect area = part->rect;
            if (list && index >= 0 && index < spotcount(list)) {
                Rect drawn;
                calcspot(list, index, &drawn);
                UnionRect(&drawn, &part->rect, &area);
            }
            if (!imagewell && part->style == 206) {
                // A popup draws beyond its rectangle, so the area is enlarged: 4 on each side with
                // a focus ring, otherwise 2 at the left and right and 5 at the bottom.
                Rect extra = part->rect;
                if (part->flags & spotfocushilite)
                    InsetRect(&extra, -4, -4);
                else
                    extra.left -= 2, extra.right += 2, extra.bottom += 5;
                UnionRect(&area, &extra, &area);
            }
            InsetRect(&area, -1, -1);
            Rect target;
            // Even when no part of the control would be seen it has been brought up, so it must
            // still be put away.
            if (!SectRect(&area, &clip, &target)) {
                docontroldown(part);
            } else {
                ClipRect(&target);
                Draw1Control(c);
                if (imagewell) DrawPictureInfo(part);  // our image well draws its face: nothing to paint over
                if (part->flags & spotfocushilite) focusring(*part, c);
                // The caller's clip returns before the control is put away, so that docontroldown
                // does not work under the narrow clip of this drawing. The other ways out are
                // covered by the same call further down.
                SetClip(savedclip);
                docontroldown(part);
            }
        }
        SetClip(savedclip);
        DisposeRgn(savedclip);
    }
    mainglobals.drawnspot = Handle{};
    mainglobals.drawnidx = -1;
}

} // namespace

void DrawNewControlSpot(spot* part, Handle list, SInt16 index) { drawcontrolspot(part, list, index, false); }

void DrawImageWellBtn(spot* part, Handle list, SInt16 index) { drawcontrolspot(part, list, index, true); }

void drawnativespot(spot* part, Handle list, SInt16 index) {
    switch (part->style) {
        case 203: case 204:
            // Such a part is left before the cycle starts; docontrolup refuses it by the same
            // test.
            if (toosmallforcontrol(*part)) return;
            DrawNewControlSpot(part, list, index);
            break;
        case 206:
            DrawNewControlSpot(part, list, index);
            // By now docontroldown has either disposed of the popup's control or left it to the
            // tracker, and the part must not name it in either case.
            setspotcontrol(*part, 0);
            break;
        case 211: DrawImageWellBtn(part, list, index); break;
        default: DrawNewControlSpot(part, list, index); break;
    }
}
