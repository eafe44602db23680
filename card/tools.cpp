// The tools of card windows. handletools is the one entry of real and
// simulated mouse-downs: it records the mouse source, offers a contextual
// click to the scripts, and hands the click to the window's tool. Under the
// browse tool a click on the card sends "mouseDown", "mouseStillDown" and
// "mouseUp" to the card; a click on a part is tracked until the release:
// classic buttons highlight while the mouse is over them, native controls go
// through the controls' own tracking with PtoolRTtrackbtn as their action.
#include "card/tools.h"
#include "foundation/eventqueue.h"

#include "appshell/eventloop.h"
#include "card/cardwindow.h"
#include "card/creation.h"
#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "card/objecttools.h"
#include "card/painting.h"
#include "card/painttools.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "commands/move.h"
#include "foundation/flush.h"
#include "foundation/variables.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/fieldgeometry.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A highlight switched on by tracking (the end of the click takes it away).
constexpr UInt32 spottrackhilite = 0x2000;
// An empty rectangle far off the window. A control is put here while it must not draw in place,
// and PtoolRTtrackbtn compares bounds with it to recognise a control that is still put away.
constexpr Rect parked{-30000, -30000, -30000, -30000};
// Answered when the layer, window or card changed while a handler ran, so that the index held for
// the click may no longer name the clicked part.
constexpr SInt16 statmoved = -991;
// A tool's answer that the user made nothing. newmessage and cardpaintmessage turn it into 0, so
// that it does not travel on as an error.
constexpr SInt16 nothingmade = -993;
// Sets a paint action that made a new bitmap part apart from one that painted on the card:
// cardpaintmessage sends different messages for the two.
constexpr SInt16 newbitmap = -992;

// The mouse source: set by handletools, read by every tracking loop.
struct mousesource {
    SInt16 sender = sourcemouse;
    Point startpt{}, finishpt{}, movept{};
    // Used by a replayed drag alone. butdown stays 1 until the path reaches finishpt, and
    // sendfirst makes the first read answer startpt before the path moves.
    SInt16 butdown = 0, sendfirst = 0;
    // The offset from the clicked window's card coordinates to global ones,
    // taken when the press began: the replayed mouse stays in that window's
    // terms whatever port a handler makes current meanwhile.
    Point toglobal{};
    // The read that brought a replayed drag to its end: the button is still
    // held for the next question (see replaydown).
    bool holding = false;
};
mousesource src;

// The part whose native control is being tracked, for the action procedure.
objread trackread{};
// The control and part code of the previous action call. The action procedure compares against
// them so that a mouse held still does not repeat its in or out message; nativetrack clears them,
// so the first call of a click counts as a change.
ControlRef prevCtl{};
ControlPartCode prevCode = 0;

// The host's mouse, whatever replay is installed.
template <class F> auto hostmouse(F&& read) {
    // The replay is taken out for the length of the read. The toolbox calls would otherwise be
    // answered by the replay, whose own callbacks come back to getmouse and stilldown here.
    const velevents::MouseSource* replay = velevents::mousesource();
    velevents::setmousesource(nullptr);
    auto answer = read();
    velevents::setmousesource(replay);
    return answer;
}

// The toolbox's loops (the text engine's, the controls') read the mouse and
// then ask for the button. A hand lets go only once the mouse has come to the
// end of its path: the question after the read that reached the end still
// finds the button down, so that such a loop takes the end point in too.
bool replaydown() { return stilldown() != 0 || std::exchange(src.holding, false); }
// The button is sampled before the read because getmouse itself clears butdown on reaching the
// end. Only that step from 1 to 0 sets holding. With dragspeed 0 the first read gives the start,
// the second gives the finish and sets holding, the next replaydown still answers true, and the
// one after it answers false.
Point replaywhere() {
    const SInt16 wasdown = src.butdown;
    Point p;
    getmouse(&p);
    if (src.sender == sourcedrag && wasdown && !src.butdown) src.holding = true;
    return Point{SInt16(p.v + src.toglobal.v), SInt16(p.h + src.toglobal.h)};
}
// Where the mouse is now by the source, without moving a replayed path on.
Point mousenow() {
    // A look at the position must not go through getmouse, which would take a replayed drag one
    // step further.
    if (src.sender == sourcemouse)
        return hostmouse([] {
            Point p;
            GetMouse(&p);
            return p;
        });
    return src.sender == sourceclick ? src.startpt : src.movept;
}
// The replay as it stands, for a look in passing: a button held for the
// next question stays held.
bool replayheld() { return stilldown() != 0 || src.holding; }
Point replaynow() {
    const Point p = mousenow();
    return Point{SInt16(p.v + src.toglobal.v), SInt16(p.h + src.toglobal.h)};
}
// The first two callbacks use the replay up: one spends the held button, the other moves the path
// on. The last two only look and leave both as they are.
const velevents::MouseSource replay{replaydown, replaywhere, replayheld, replaynow};

void pstring(const std::string& text, Str255 out) {
    // The length byte holds at most 255, so a longer text is cut: 300 characters go out as the
    // first 255.
    out[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

WindowRef curwindow() { return mainglobals.curwind.window; }

// The window is read at the moment of the send, so after a handler has switched windows the
// message goes out with the new current one. The tracking code therefore compares its stamps
// before sending again.
OSErr sendpart(Handle parts, SInt16 n, const std::string& message) {
    Str255 m;
    pstring(message, m);
    return spotsend(0, parts, n, m, curwindow());
}

OSErr sendcard(const std::string& message) {
    Str255 m;
    pstring(message, m);
    return cardsend(m, 0, curwindow());
}

// Tells only that the index lies in the list, not that the same part is still there. Code that ran
// a handler compares layerserial or the part's identity as well.
bool validindex(Handle parts, SInt16 n) { return parts && n >= 0 && n < spotcount(parts); }

// Marks the card or background record that holds the list changed.
void changelist(Handle parts) {
    // A list that is not the background's is taken for the card's. A window without a project has
    // no record to mark.
    const windloc& w = mainglobals.curwind;
    if (!w.proj) return;
    noteerr(changevir(w.proj, parts == w.backspots ? w.backrec : w.cardrec));
}

void redrawpart(Handle parts, SInt16 n) {
    // The index is tested again because callers come here after sends, and a handler may have
    // deleted the part.
    if (!validindex(parts, n)) return;
    Rect r;
    calcspot(parts, n, &r);
    drawedit(&mainglobals.curwind, &r);
}

bool hasscript(const spot& s) {
    // The size is tested before the first byte is read. An empty handle and a text that starts
    // with a zero byte both count as no script.
    return s.script && GetHandleSize(s.script) > 0 && derefread(s.script)[0] != 0;
}

// The topmost part of the list hit at the point; a bitmap graphic without a
// script catches nothing.
SInt16 hitin(Handle list, Point where) {
    // Later entries lie on top, so the search runs from the end. In an empty list i starts at -1
    // and the loop is skipped.
    for (SInt16 i = SInt16(spotcount(list) - 1); i >= 0; --i) {
        spot s = getspot(list, i);
        if (s.style == stylebitmap && !hasscript(s)) continue;
        if (lowinspot(&s, where)) return i;
    }
    return -1;
}

// The part under the point: the card's parts first (unless the background is
// edited), then the background's.
SInt16 hitpart(Point where, Handle* list) {
    const windloc& w = mainglobals.curwind;
    if (!w.editback) {
        SInt16 i = hitin(w.cardspots, where);
        if (i >= 0) return *list = w.cardspots, i;
    }
    // A miss in both lists answers -1 and leaves the caller a null list, so the index has to be
    // tested before the list is used.
    SInt16 i = hitin(w.backspots, where);
    *list = i >= 0 ? w.backspots : Handle();
    return i;
}

void invalinterior() {
    Rect interior;
    getinterior(&interior);
    InvalWindowRect(curwindow(), &interior);
}

// The release point of a classic tracking loop: a waiting mouse-up's, else
// the mouse's.
Point releasepoint() {
    EventRecord up{};
    // A click the main loop took from the internal queue (one that came
    // while the shell waited) has its release queued there behind it.
    if (src.sender == sourcemouse && (fetchinternalevent(mUpMask, &up) || getnextevent(mUpMask, &up))) {
        // Event points are global while the parts are in card coordinates. The conversion goes by
        // the current port, which the tracking loops set on each pass.
        Point p = up.where;
        GlobalToLocal(&p);
        return p;
    }
    Point p;
    return getmouse(&p);
}

// An index alone does not prove that a part is the one clicked: after a deletion the next part
// slides into its place. The ID, style and class together settle it.
bool sameidentity(const spot& a, const spot& b) { return a.id == b.id && a.style == b.style && a.cls == b.cls; }

// The card's own click: "mouseDown", "mouseStillDown" while the button is
// down, "mouseUp".
SInt16 cardclick() {
    // The stamp is taken before the field is put down, since closing it can run handlers that
    // change the window. Once the stamp differs the rest of the sequence is dropped, so the new
    // card gets no "mouseUp" for a press it never saw.
    const UInt32 stamp = mainglobals.curwind.windstamp;
    if (SInt16 err = putdownfield()) return err;
    if (mainglobals.curwind.windstamp != stamp) return 0;
    // On a metal window a press on the bare card drags the window, and none of the three mouse
    // messages is sent.
    if (IsMetalWindow(curwindow())) {
        HandleDragClick(curwindow());
        return 0;
    }
    if (OSErr err = sendcard("mouseDown")) return SInt16(err);
    while (mainglobals.curwind.windstamp == stamp && stilldown()) {
        Point p;
        // The point itself is not used, but the read is needed: it is what moves a replayed drag
        // along. Without it butdown would stay 1 and this loop would not end.
        getmouse(&p);
        if (OSErr err = sendcard("mouseStillDown")) return SInt16(err);
    }
    if (mainglobals.curwind.windstamp != stamp) return 0;
    OSErr err = sendcard("mouseUp");
    // A field that is open after the click is closed here without messages.
    putdownfieldutil();
    return SInt16(err);
}

// --- classic tracking ---------------------------------------------------------------------

SInt16 classictrack(Handle parts, SInt16 n, UInt16 serial) {
    // The highlight goes on before "mouseDown", so the button already looks pressed while the
    // handler runs. The serial is compared after each send inside the press, because the index is
    // used again straight after.
    invertutil(parts, n, 1, 0);
    if (OSErr err = sendpart(parts, n, "mouseDown")) return SInt16(err);
    if (mainglobals.layerserial != serial) return statmoved;
    bool shown = true;
    while (stilldown()) {
        SetPort(GetWindowPort(curwindow()));
        Point p;
        getmouse(&p);
        const bool in = ptinspot(parts, n, p);
        // The highlight is switched only when the mouse crosses the edge. invertutil toggles radio
        // buttons and check boxes at each call, so calling it on every pass would make them
        // flicker and end in a chance state.
        if (!in && shown) invertutil(parts, n, 0, 0);
        if (in && !shown) invertutil(parts, n, 1, 0);
        shown = in;
        if (OSErr err = sendpart(parts, n, "mouseStillDown")) return SInt16(err);
        if (mainglobals.layerserial != serial) return statmoved;
    }
    const Point release = releasepoint();
    // A fake click counts as released inside wherever the mouse is. The final call keeps the new
    // state of a check box and takes the highlight off other buttons: a box that was off went on
    // with the press and stays on.
    if (ptinspot(parts, n, release) || mainglobals.fakeclick) {
        invertutil(parts, n, 0, 1);
        return SInt16(sendpart(parts, n, "mouseUp"));
    }
    return SInt16(sendpart(parts, n, "mouseRelease"));
}

// --- native tracking ----------------------------------------------------------------------

bool isoneof(UInt16 style, std::initializer_list<UInt16> styles) {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

UInt16 subcontrols(ControlRef c) {
    UInt16 n = 0;
    // A null control and a failed count both answer 0, the same as a control without members.
    return c && CountSubControls(c, &n) == noErr ? n : 0;
}

bool hasmagic(const spot& s, const char* name) {
    Str255 key;
    pstring(name, key);
    SInt16 index = 0;
    return s.uprops && findprop(s.uprops, &index, key);
}

void settheme() {
    if (IsValidWindowPtr(curwindow()))
        SetThemeWindowBackground(curwindow(), ThemeBrush(getheme(&mainglobals.curwind)), false);
}

// Sets the control's value where it cannot draw.
void setoffscreen(ControlRef c, SInt32 value) {
    // The control is hidden before it is moved, so that neither the move nor the new value shows.
    // Bounds and visibility are then put back in the reverse order, without drawing, and the
    // redrawn flag returns to what it was.
    const SInt16 redrawn = mainglobals.redrawn;
    mainglobals.redrawn = 1;
    Rect bounds;
    GetControlBounds(c, &bounds);
    const bool visible = IsControlVisible(c);
    SetControlVisibility(c, false, false);
    const Rect away{-32001, -32001, -32000, -32000};
    SetControlBounds(c, &away);
    SetControl32BitValue(c, value);
    SetControlBounds(c, &bounds);
    SetControlVisibility(c, visible, false);
    mainglobals.redrawn = redrawn;
}

// The text of item of the control's menu (a bevel's or a popup's).
bool menuitemtext(ControlRef c, UInt16 style, SInt32 item, Str255 text) {
    MenuRef menu{};
    if (style == 205)
        (void)GetBevelButtonMenuHandle(c, &menu);
    else
        menu = GetControlPopupMenuHandle(c);
    // Menu items count from 1. In a menu of five, 1 to 5 are accepted; 0, which stands for no
    // choice, and 6 leave the text unwritten and answer false.
    if (!menu || item < 1 || item > CountMenuItems(menu)) return false;
    GetMenuItemText(menu, MenuItemIndex(item), text);
    return true;
}

void setname(spot& s, ConstStr255Param text) {
    if (!s.name) s.name = NewHandle(0);
    if (!s.name) return;
    SetHandleSize(s.name, text[0]);
    // SetHandleSize can fail for want of memory and leave the old size. Copying then could run
    // past the block, so the name is left alone. A handle made here lives only in the caller's
    // copy until the caller writes the part back.
    if (GetHandleSize(s.name) != text[0]) return;
    if (text[0]) std::memcpy(deref(s.name), text + 1, text[0]);
}

// Tracks a part with a native control in stages: test the press against the control, send
// "mouseDown", track, read the result from the control, store it in the part, then send the
// closing message. The part is fetched again after each stage that may run a handler, and a
// changed serial ends the click with statmoved. Parts without auto-highlight skip the control and
// use a plain loop.
SInt16 nativetrack(Handle parts, SInt16 n, Point where, UInt16 serial) {
    const windloc& w = mainglobals.curwind;
    const bool background = parts == w.backspots;
    // TrackControl hands its action procedure only the control and a part code. The part they
    // belong to, and the window and record around it, are left here for PtoolRTtrackbtn to find.
    trackread = objread{};
    trackread.kind = objpart;
    trackread.location = w;
    trackread.partlist = parts;
    trackread.partindex = n;
    trackread.partowner = UInt32(background ? w.backrec : w.cardrec);
    prevCtl = ControlRef{};
    prevCode = 0;

    spot s = getspot(parts, n);
    const bool autohilite = s.flags & spotautohilite;
    ControlRef c{};
    if (autohilite) {
        c = docontrolup(&s, background);
        const ControlPartCode hit = c ? TestControl(c, where) : ControlPartCode(0);
        docontroldown(&s);
        putspot(parts, n, s);
        // The control was brought up only for this test. A press that meets no part of it, such as
        // in an empty corner of the rectangle, ends here before a message is sent.
        if (!hit) return 0;
        std::string message = "mouseDown";
        // For style 217 the message names the arrow pressed, as "mouseDown up" or "mouseDown
        // down".
        if (s.style == 217) message += hit == kControlUpButtonPart ? " up" : hit == kControlDownButtonPart ? " down" : " ";
        if (OSErr err = sendpart(parts, n, message)) return SInt16(err);
        if (mainglobals.layerserial != serial) return statmoved;
        if (!validindex(parts, n)) return statmoved;
        // The "mouseDown" handler may have changed the part, even its style, so it is read and
        // tested afresh. The control was taken down before the send and has to come up again for
        // the tracking.
        s = getspot(parts, n);
        if (isversion4button(s)) {
            c = docontrolup(&s, background);
            putspot(parts, n, s);
        }
    } else {
        if (OSErr err = sendpart(parts, n, "mouseDown")) return SInt16(err);
        if (mainglobals.layerserial != serial) return statmoved;
    }

    // Holds for the length of the tracking only. Each return inside the block below clears it, and
    // so does the line after the block.
    mainglobals.trackctl = c;
    bool inside = false;
    ControlPartCode tracked = 0;
    {
        ThemeDrawingStateGuard theme;
        NormalizeThemeDrawingState();
        if (autohilite && c && !(s.style == 211 && imagewellisbroken())) {
            // The action procedure cannot return a status, so it leaves a handler's error here. It
            // is zeroed first so that an error from an earlier click does not end this one.
            mainglobals.trackstatus = 0;
            GrafPtr port = GetWindowPort(curwindow());
            const bool metal = IsMetalWindow(curwindow());
            if (metal) setmetaleraseprocs(port);
            mainglobals.metalcontrol = 1;
            tracked = TrackControl(c, where, PtoolRTtrackbtn);
            mainglobals.metalcontrol = 0;
            // Handlers run inside TrackControl and may close the window. The port is therefore
            // fetched again from a window found valid, rather than reusing the one taken before.
            if (metal && IsValidWindowPtr(curwindow())) setstandarderaseprocs(GetWindowPort(curwindow()));
            // TrackControl answers 0 when the button is let go away from the control part that was
            // pressed.
            inside = tracked != 0;
            if (mainglobals.trackstatus) {
                mainglobals.trackctl = ControlRef{};
                return mainglobals.trackstatus;
            }
            if (mainglobals.layerserial == serial && validindex(parts, n)) {
                // The part is read again rather than written back from the older copy, which would
                // wipe out the values PtoolRTtrackbtn and the handlers stored while the button was
                // held.
                s = getspot(parts, n);
                setspotcontrol(s, c.id);
                // For a mixed check box or single radio button the flag and the value are flipped
                // together: an unhighlighted one becomes highlighted with value 2, a highlighted
                // one goes to 0. A radio group with members is left out because its value is the
                // number of the chosen member.
                if (inside && IsValidControlHandle(c) &&
                    ((s.style == 204 && (s.flags & spotmixed)) ||
                     (s.style == 203 && (s.flags & spotmixed) && !subcontrols(c)))) {
                    s.flags ^= spothilite;
                    SetControl32BitValue(c, (s.flags & spothilite) ? 2 : 0);
                }
                putspot(parts, n, s);
            }
        } else {
            inside = true;
            while (stilldown()) {
                SetPort(GetWindowPort(curwindow()));
                Point p;
                // As in the classic loop, this read is also what carries a replayed drag to its
                // end.
                getmouse(&p);
                inside = ptinspot(parts, n, p);
                if (OSErr err = sendpart(parts, n, "mouseStillDown")) {
                    mainglobals.trackctl = ControlRef{};
                    return SInt16(err);
                }
                if (mainglobals.layerserial != serial) {
                    mainglobals.trackctl = ControlRef{};
                    return statmoved;
                }
            }
            // The last pass of the loop may be older than the release, so the release point
            // decides, also when the loop did not run at all.
            inside = ptinspot(parts, n, releasepoint());
        }
    }
    mainglobals.trackctl = ControlRef{};
    if (mainglobals.layerserial != serial || !validindex(parts, n)) return statmoved;
    s = getspot(parts, n);
    // A handler may have disposed of the control. With c cleared, the code below falls back on the
    // value stored in the part.
    if (!IsValidControlHandle(c)) c = ControlRef{};

    // Reading the result.
    SInt32 menuchoice = 0;
    if (autohilite && c) {
        const UInt16 style = s.style;
        // A group whose value differs from the stored one has been used, even when the tracking
        // reported no part. With 1 stored and 3 in the control, the click counts as released
        // inside.
        if (style == 203 && GetControl32BitValue(c) != spotctlvalue(s)) inside = true;
        // This kind of bevel button keeps the chosen item apart from its control value, so it is
        // asked for separately. The popup styles have the choice as their value.
        if (style == 205 && getBevelBtnBehavior(&s) == 1024) {
            SInt16 item = 0;
            if (GetBevelButtonMenuValue(c, &item) == noErr) menuchoice = item;
        } else if (style == 206 || ((style == 220 || style == 221) && hasmagic(s, "popupData"))) {
            menuchoice = GetControl32BitValue(c);
        }
        if (isoneof(style, {223, 226, 225, 214, 216, 215, 229, 218}) ||
            ((style == 220 || style == 221) && !hasmagic(s, "popupData")))
            inside = PtInRect(where, &s.rect);
    }
    const bool released = inside || mainglobals.fakeclick;
    // A choice from a menu counts as a result even when the button was let go outside the part,
    // since the menu may lie beyond the part's rectangle.
    const bool withmenu = menuchoice != 0 && (s.style == 205 || s.style == 220 || s.style == 221);
    SInt32 newvalue = 0, oldvalue = 0;
    // The control's value before it is parked (a popup's control goes then).
    SInt32 value = c ? GetControl32BitValue(c) : spotctlvalue(s);

    // Storing the result.
    if (autohilite && c) {
        const UInt16 style = s.style;
        if (released) {
            // In these styles the part code that was hit becomes the value. The old value is taken
            // first because the message reports both: a hit on 3 with 1 stored sends "mouseUp 3,
            // 1".
            if (style == 210 || style == 230) {
                newvalue = tracked;
                oldvalue = spotctlvalue(s);
                setoffscreen(c, newvalue);
            }
            if ((style == 206 || withmenu) && menuchoice > 0) {
                Str255 text;
                if (menuitemtext(c, style, menuchoice, text)) {
                    // The chosen item's text becomes the name of the part. Where the name is
                    // shown, the control is moved off the window while its title changes, so that
                    // the title is not drawn in place halfway through.
                    setname(s, text);
                    if (s.flags & spotshowname) {
                        Rect bounds;
                        GetControlBounds(c, &bounds);
                        SetControlBounds(c, &parked);
                        SetControlTitle(c, text);
                        SetControlBounds(c, &bounds);
                    }
                }
            }
        }
        // These styles are stored even after a release elsewhere: their values can change while
        // the button is held, and the part would otherwise disagree with its control.
        if (released || isoneof(style, {213, 217, 224, 206, 203}) || withmenu) {
            setspotctlminimum(s, SInt16(GetControl32BitMinimum(c)));
            setspotctlmaximum(s, SInt16(GetControl32BitMaximum(c)));
            setspotctlvalue(s, SInt16(style == 205 && menuchoice ? menuchoice : GetControl32BitValue(c)));
        }
        // The control goes down only after its range and value have been read, and the part is
        // written back after that, so that the list holds both the result and the control's new
        // state.
        docontroldown(&s);
        putspot(parts, n, s);
        changelist(parts);
        // A disposal asked for during the tracking is carried out now that TrackControl no longer
        // uses the control. The reference is cleared in the part before it is written back and
        // drawn, and c is cleared so that the code below does not touch the control.
        if (mainglobals.deferreddispose) {
            invalspot(parts, n);
            mainglobals.trackctl = ControlRef{};
            dumpspotcontrol(&s);
            setspotcontrol(s, 0);
            putspot(parts, n, s);
            drawread(&trackread);
            mainglobals.deferreddispose = 0;
            c = ControlRef{};
        }
    }

    // Messages after the release.
    settheme();
    std::string message = "mouseUp";
    const UInt16 style = s.style;
    // Works on a fresh copy of the part in the list and changes the highlight bit alone.
    auto keephilite = [&](bool on) {
        spot now = getspot(parts, n);
        now.flags = on ? now.flags | spothilite : now.flags & ~spothilite;
        putspot(parts, n, now);
        changelist(parts);
    };
    char buffer[64];
    if (!released) {
        message = "mouseRelease";
    } else if (!autohilite) {
        message = "mouseUp";
    } else if (style == 210 || style == 230) {
        // The part is redrawn before the message, so the handler already finds the new choice on
        // the screen; the lock lets the change appear in one go.
        lockscreen();
        redrawpart(parts, n);
        unlockscreen();
        std::snprintf(buffer, sizeof buffer, "mouseUp %d, %d", int(newvalue), int(oldvalue));
        message = buffer;
    } else if (style == 206 || withmenu) {
        // A bevel button reports its menu choice, the others the control's value read before the
        // control went down. The third item of a popup gives "mouseUp 3".
        std::snprintf(buffer, sizeof buffer, "mouseUp %d", int(style == 205 ? menuchoice : value));
        message = buffer;
    } else if (style == 205 && (getBevelBtnBehavior(&s) == 512 || getBevelBtnBehavior(&s) == 256)) {
        // The highlight follows the control: a non-zero value leaves the button highlighted after
        // the click, 0 leaves it plain.
        keephilite(value != 0);
    } else if (style == 203 && c && subcontrols(c)) {
        ControlRef member{};
        // The value of a group is the number of the chosen member, counted from 1; 0 means no
        // choice and leaves the name alone. Otherwise the member's title becomes the name of the
        // group part.
        if (value >= 1 && GetIndexedSubControl(c, UInt16(value), &member) == noErr && member) {
            Str255 title;
            GetControlTitle(member, title);
            spot now = getspot(parts, n);
            setname(now, title);
            putspot(parts, n, now);
        }
        std::snprintf(buffer, sizeof buffer, "mouseUp %d", int(value));
        message = buffer;
    } else if (style == 203 || style == 204) {
        keephilite(value != 0);
    }
    if (OSErr err = sendpart(parts, n, message)) return SInt16(err);
    // The "mouseUp" handler was the last thing that could delete or move the part, so the index is
    // checked once more before the part is redrawn.
    if (mainglobals.layerserial != serial || !validindex(parts, n)) return statmoved;
    changelist(parts);
    if (style != 206) redrawpart(parts, n);
    return 0;
}

// The end of every browse click on a part.
void endclick(Handle parts, SInt16 n, const spot& before, Size count, bool native, UInt16 serial) {
    // After native tracking the serial must be unchanged. A classic click goes on without that,
    // but in both cases the list must have kept its length and the entry its identity before its
    // highlight is touched, since the index could name another part by now.
    if (!native || mainglobals.layerserial == serial) {
        if (parts && spotcount(parts) == count && validindex(parts, n)) {
            spot s = getspot(parts, n);
            // Only a highlight that carries the tracking mark is taken away. One that a handler
            // set during the click has no mark and stays.
            if (sameidentity(s, before) && (s.flags & spottrackhilite)) {
                s.flags &= ~(spottrackhilite | spothilite);
                putspot(parts, n, s);
                redrawpart(parts, n);
            }
        }
    }
    // Set only when a native control was tracked. The window is the one clicked, which need not be
    // the current window any more and may have been closed.
    WindowRef tracked = trackread.location.window;
    if (tracked && IsValidWindowPtr(tracked)) {
        GrafPtr port = GetWindowPort(tracked);
        PortGuard guard(port);
        Rect bounds;
        GetPortBounds(port, &bounds);
        windrec record = windowrecord(trackread.location);
        // The clip leaves out the window's own scroll bars: a port 400 wide with bars of 15 is
        // clipped at 385.
        if (record.short2 == windstylescrolling) {
            bounds.right = SInt16(bounds.right - mainglobals.sbarwidth);
            bounds.bottom = SInt16(bounds.bottom - mainglobals.sbarwidth);
        }
        ClipRect(&bounds);
    }
    if (IsValidWindowPtr(curwindow())) SetPort(GetWindowPort(curwindow()));
    mainglobals.deferreddispose = 0;
    mainglobals.metalcontrol = 0;
    trackread = objread{};
}

// The browse click on a part, with the part being tracked kept around it.
SInt16 browsepart(Handle parts, SInt16 n, Point where, SInt16 sender) {
    // A handler can click another part while this one is still tracked. That inner click ends by
    // clearing trackread, and the outer TrackControl would then call an action procedure that
    // finds no part.
    const objread saved = trackread;
    SInt16 status = contutil(parts, n, where, sender);
    trackread = saved;
    if (IsMetalWindow(curwindow())) invalinterior();
    return status;
}

// Whether the point lies in the field open in the current window; and
// whether it lies in that field's scroll bar (a scrolling field's).
bool inopenfield(Point where, bool* inbar) {
    // The index is tested before the point, so a closed field is not looked up. inbar is written
    // only when the answer is true; callers start it as false.
    if (mainglobals.fieldidx < 0 || mainglobals.fieldwind != curwindow() ||
        !ptinspot(mainglobals.fieldspots, mainglobals.fieldidx, where))
        return false;
    const spot field = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    Rect bar{};
    if (field.style == stylescrollfield) controlrect(&field, &bar);
    *inbar = field.style == stylescrollfield && PtInRect(where, &bar);
    return true;
}

// The open field is tried first, ahead of parts lying over it. With the flag set, a click outside
// its scroll bar is treated as a click on an ordinary part; otherwise it goes to the text, and
// "clickInField" follows only when it reached the text rather than the bar. Elsewhere the topmost
// part gets the click, and the card gets what no part took.
SInt16 browseclick(Point where, SInt16 sender) {
    bool inbar = false;
    if (inopenfield(where, &inbar)) {
        Handle parts = mainglobals.fieldspots;
        const SInt16 n = mainglobals.fieldidx;
        if (mainglobals.fieldflag1278 && !inbar) return browsepart(parts, n, where, sender);
        SInt16 textclick = 0;
        if (SInt16 err = scrollclick(parts, where, &textclick)) return err;
        if (!textclick) return 0;
        OSErr err = sendpart(parts, n, "clickInField");
        dclick(where, TickCount());
        return SInt16(err);
    }
    Handle parts;
    const SInt16 n = hitpart(where, &parts);
    if (n >= 0) return browsepart(parts, n, where, sender);
    return cardclick();
}

SInt16 textclick(Point where) {
    const windloc& w = mainglobals.curwind;
    bool inbar = false;
    if (inopenfield(where, &inbar)) {
        Handle parts = mainglobals.fieldspots;
        const SInt16 n = mainglobals.fieldidx;
        SInt16 clicked = 0;
        // textutil sends "editText" itself.
        if (mainglobals.fieldflag1278 && !inbar) return textutil(parts, n, where, &clicked);
        SInt16 err = scrollclick(parts, where, &clicked);
        if (err) return err;
        if (!clicked) return 0;
        return SInt16(sendpart(parts, n, "editText"));
    }
    // Unlike the browse tool, the text tool searches only the list being edited, so a background
    // field is not reached from the card. A click that hits nothing sends no message.
    Handle list = w.editback ? w.backspots : w.cardspots;
    const SInt16 n = hitin(list, where);
    if (n < 0) return 0;
    SInt16 clicked = 0;
    return textutil(list, n, where, &clicked);
}

// The kind of button a button creation tool makes; 0 for none.
SInt16 buttonkind(SInt16 tool) {
    // Most tools map to their number less 400: tool 413 makes kind 13. The last four are out of
    // step and listed by hand, and 409 and 424 make no button.
    switch (tool) {
        case 400: return 1;
        case 402: return 2;
        case 403: return 3;
        case 404: return 4;
        case 405: return 5;
        case 406: return 6;
        case 407: return 7;
        case 408: return 8;
        case 409: case 424: return 0;
        case 427: return 30;
        case 428: return 27;
        case 429: return 28;
        case 430: return 29;
        default: return tool >= 410 && tool <= 426 ? SInt16(tool - 400) : 0;
    }
}

bool commandkey() { return mainglobals.event.modifiers & cmdKey; }

void crosshair() {
    if (!mainglobals.lockcursor) showthemecursor(kThemeCrossCursor);
}

// The pen is set to a gray exclusive-or, with which drawing an outline a second time takes it away
// again. newmessage and cardpaintmessage put the normal pen back once the tool has finished.
SInt16 editingtool(SInt16 tool, Point where) {
    PenNormal();
    PenPat(&mainglobals.graypat);
    PenMode(patXor);
    const windloc& w = mainglobals.curwind;
    Handle parts = w.editback ? w.backspots : w.cardspots;
    takeprojectlists(w);
    if (tool < 200 || tool > 604) return 0;
    // Making a part starts by clearing the selection. The paint tools and the tools from 600 up
    // leave it as it is.
    const bool creates = (tool >= 200 && tool <= 208) || (tool >= 400 && tool <= 503);
    if (creates) unhiliteall();
    switch (tool) {
        case 200: return newmessage(parts, createdrawtext(parts, where));
        case 201: return newmessage(parts, createdrawline(parts, where, 1));
        case 202: return newmessage(parts, createdrawline(parts, where, 0));
        case 203: return newmessage(parts, createdrawrect(parts, where, 1));
        case 204: return newmessage(parts, createdrawrect(parts, where, 2));
        case 205: return newmessage(parts, createdrawrect(parts, where, 3));
        case 206:
        case 401: {
            // Once per event: a second mouse-down (a handler's click) creates
            // nothing, and no part is told it was made.
            if (mainglobals.toolbusy) return newmessage(parts, nothingmade);
            // Set before the polygon is drawn, because the second press can come while that call
            // is still running.
            mainglobals.toolbusy = 1;
            return newmessage(parts, tool == 206 ? createdrawpoly(parts, where) : createbutpoly(parts, where));
        }
        case 207: return newmessage(parts, createdrawarc(parts, where));
        case 208: return newmessage(parts, createdrawfree(parts, where));
        case 300: return cardpaintmessage(parts, genericbrush(parts, where, 1));
        case 301: return cardpaintmessage(parts, dobucket(parts, where));
        case 302: return cardpaintmessage(parts, genericpen(parts, where, 1));
        case 303: return cardpaintmessage(parts, dolasso(parts, where));
        case 304: return cardpaintmessage(parts, genericline(parts, where));
        case 305: case 308: case 310: return cardpaintmessage(parts, genericpoly(parts, where));
        case 306: return cardpaintmessage(parts, genericrect(parts, where, 3));
        case 307: return cardpaintmessage(parts, genericpen(parts, where, 2));
        case 309: return cardpaintmessage(parts, genericrect(parts, where, 1));
        case 311: return cardpaintmessage(parts, genericrect(parts, where, 2));
        case 312: return cardpaintmessage(parts, doselect(parts, where));
        case 313: return cardpaintmessage(parts, genericbrush(parts, where, 2));
        case 314: return cardpaintmessage(parts, dotext(parts, where));
        case 500: case 501: case 502: case 503: return newmessage(parts, createfieldrect(parts, where, tool));
        case 600: return hyperclick(4, where);
        case 601: return selectspot(where);
        case 602:
            // With the command key down the pointer tools for fields, buttons and graphics draw a
            // new part of their class instead of selecting one.
            if (!commandkey()) return hyperclick(2, where);
            crosshair();
            return newmessage(parts, createfieldrect(parts, where, 1));
        case 603:
            if (!commandkey()) return hyperclick(1, where);
            crosshair();
            return newmessage(parts, createbutrect(parts, where, 1));
        case 604:
            if (!commandkey()) return hyperclick(0, where);
            crosshair();
            return newmessage(parts, createdrawrect(parts, where, 1));
        default:
            // A kind of 0 falls through, so a tool number without a button kind does nothing.
            if (tool >= 400 && tool <= 430)
                if (SInt16 kind = buttonkind(tool)) return newmessage(parts, createbutrect(parts, where, kind));
            return 0;
    }
}

// The new-part message of a part's class, false for a class that has none.
bool newpartmessage(const spot& s, Str255 m) {
    const char* message = s.cls == classbutton ? "newButton" : s.cls == classfield ? "newField"
                          : s.cls == classgraphic ? "newGraphic" : nullptr;
    // For a part of another class the buffer is left unwritten, so a caller must not send it after
    // a false answer.
    if (message) pstring(message, m);
    return message;
}

// The message of a new part of the list ("newButton", "newField", "newGraphic").
SInt16 sendnew(Handle parts, WindowRef window) {
    // A part just made is the last entry of its list.
    const SInt16 last = SInt16(spotcount(parts) - 1);
    if (last < 0) return 0;
    Str255 m;
    if (!newpartmessage(getspot(parts, last), m)) return 0;
    return SInt16(spotsend(0, parts, last, m, window));
}

} // namespace

// --- the mouse source ------------------------------------------------------------------------

Point getmouse(Point* where) {
    Point p{};
    switch (src.sender) {
        case sourceclick: p = src.startpt; break;
        case sourcedrag:
            // The first read of a drag answers the point of the press, even at dragspeed 0, which
            // would otherwise jump straight to the end and hide the start from the tracking loops.
            if (src.sendfirst) {
                src.sendfirst = 0;
                src.movept = src.startpt;
            } else if (mainglobals.dragspeed == 0) {
                src.movept = src.finishpt;
                src.butdown = 0;
            } else if (src.butdown) {
                // Each read takes one step along the path, and the button comes up with the step
                // that arrives. How often a loop reads therefore sets how many steps its handlers
                // see.
                src.butdown = stepoint(src.startpt, src.finishpt, mainglobals.dragspeed, &src.movept) ? 0 : 1;
            }
            p = src.movept;
            break;
        default:
            p = hostmouse([] {
                Point m;
                GetMouse(&m);
                return m;
            });
            break;
    }
    if (where) *where = p;
    return p;
}

// For a simulated click the button is up from the start, so loops that ask here first do not run a
// single pass. A drag stays down until getmouse has reached its end, which makes reading the mouse
// the loop's duty.
SInt16 stilldown() {
    switch (src.sender) {
        case sourceclick: return 0;
        case sourcedrag: return src.butdown;
        default: return hostmouse([] { return StillDown(); }) ? 1 : 0;
    }
}

// --- the dispatch ------------------------------------------------------------------------------

void takeprojectlists(const windloc& w) {
    // A window whose head is absent or too short for the record leaves the lists taken earlier in
    // place.
    if (!w.head || GetHandleSize(w.head) < Size(sizeof(headrec))) return;
    const headrec head = loadrec<headrec>(derefread(w.head));
    mainglobals.patlist = head.patterns;
    mainglobals.brushlist = head.brushes;
}

SInt16 handletools(Point where, Point finish, SInt16 sender) {
    // Both the start and the current place of the mouse begin at the press, with the button down
    // and the first read still to come. The offset to global coordinates stays zero until the
    // window's port is set.
    src = mousesource{sender, where, finish, where, 1, 1};
    // Puts the outer source back on whichever return is taken, so a click that a handler simulates
    // does not end the replay around it. A real press installs no replay, and so is read from the
    // host's mouse even inside a simulated one.
    struct Replay {
        const velevents::MouseSource* outer = velevents::mousesource();
        explicit Replay(bool on) { velevents::setmousesource(on ? &replay : nullptr); }
        ~Replay() { velevents::setmousesource(outer); }
    } installed(sender != sourcemouse);
    WindowRef window = curwindow();
    if (!IsValidWindowPtr(window)) return 0;
    SetPort(GetWindowPort(window));
    const windloc& w = mainglobals.curwind;
    if (w.hscroll && IsControlVisible(w.hscroll)) clipup();
    // Converting the zero point gives the offset, and it must follow SetPort because the
    // conversion goes by the current port. If the card's corner lies at 100 down and 50 across, a
    // press at 10, 20 becomes 110, 70.
    LocalToGlobal(&src.toglobal);
    // A simulated press is the current event's place, global as the event
    // loop leaves a real one, so that "pick" and "grab" start from it.
    if (sender != sourcemouse)
        mainglobals.event.where = Point{SInt16(where.v + src.toglobal.v), SInt16(where.h + src.toglobal.h)};

    if (mainglobals.contextclick) {
        // The serial and stamps are taken before the message, as the handler may replace the very
        // things they stand for.
        const UInt16 serial = mainglobals.layerserial;
        const UInt32 windstamp = w.windstamp, cardstamp = w.cardstamp;
        Handle parts;
        const SInt16 n = hitpart(where, &parts);
        Str255 m;
        pstring("contextClick", m);
        const OSErr status = n >= 0 ? spotsend(0, parts, n, m, window) : cardsend(m, 0, window);
        // The flag still being set after the send ends the click with the handler's status. Only
        // when it was cleared meanwhile does the press go on to the tool.
        if (mainglobals.contextclick) return SInt16(status);
        // The serial matters only when a part was hit, since the card's click holds no index. A
        // changed window or card ends the click in either case.
        if ((n >= 0 && mainglobals.layerserial != serial) || mainglobals.curwind.windstamp != windstamp ||
            mainglobals.curwind.cardstamp != cardstamp)
            return statmoved;
        if (status) return SInt16(status);
    }

    // The tool is read from the current window again, because the handler may have chosen another
    // one.
    switch (mainglobals.curwind.tool) {
        case toolbrowse: return browseclick(where, sender);
        case 605: return textclick(where);
        default: return editingtool(mainglobals.curwind.tool, where);
    }
}

// --- clicks on parts --------------------------------------------------------------------------

SInt16 contutil(Handle parts, SInt16 n, Point where, SInt16 sender) {
    (void)sender;
    if (!validindex(parts, n)) return 0;
    // The part, the length of its list and the serial are kept as they were before any message, so
    // that endclick can tell whether the index still means the same part.
    const spot before = getspot(parts, n);
    const Size count = spotcount(parts);
    const UInt16 serial = mainglobals.layerserial;
    if (before.cls == classfield) {
        // A field settles its own click unless it answers fieldtrack, which asks for the same
        // tracking as a button.
        const SInt16 status = fieldclick(parts, n, where, sender);
        if (status != fieldtrack) return status;
    } else {
        // A disabled button swallows the press: neither it nor the card behind it gets a message.
        if (before.cls == classbutton && (before.flags & spotdisabled)) return 0;
        clearclicks();
    }
    // A quick second press is sent as "mouseDoubleClick" with no tracking. Style 213 takes it as
    // an ordinary press, so that repeated clicks on its arrows keep stepping the value.
    if (mainglobals.allowdoubleclick && dclick(where, mainglobals.event.when) && before.style != 213) {
        const SInt16 status = SInt16(sendpart(parts, n, "mouseDoubleClick"));
        endclick(parts, n, before, count, false, serial);
        return status;
    }
    mainglobals.deferreddispose = 0;
    const bool native = isversion4button(before);
    SInt16 status = 0;
    if (native)
        status = nativetrack(parts, n, where, serial);
    else if (mainglobals.layerserial == serial && !(before.cls == classfield && fieldobjectclick(parts, n, &status)))
        status = classictrack(parts, n, serial);
    endclick(parts, n, before, count, native, serial);
    return status;
}

void invertutil(Handle parts, SInt16 n, SInt16 on, SInt16 final) {
    if (!validindex(parts, n)) return;
    spot s = getspot(parts, n);
    if (s.cls != classbutton || !(s.flags & spotautohilite)) return;
    if (s.style == styleradio || s.style == stylecheckbox) {
        // Radio buttons and check boxes ignore on and simply toggle, so calls must come in pairs
        // while the mouse goes out and in. The final call leaves the last toggle standing, which
        // is the result of the click.
        if (final) return;
        s.flags ^= spothilite;
        putspot(parts, n, s);
        changelist(parts);
    } else {
        const UInt32 flags = on ? s.flags | spothilite : s.flags & ~spothilite;
        // A button that already has the wanted highlight is left unwritten. When a press finds it
        // highlighted it gets no tracking mark, and endclick then has nothing to take away.
        if (flags == s.flags) return;
        // The mark of a highlight made by tracking goes with the highlight,
        // so that one a handler sets afterwards stays.
        s.flags = on ? flags | spottrackhilite : flags & ~spottrackhilite;
        // The record is not marked changed here, unlike for the toggling styles above, because
        // this highlight lasts only as long as the press.
        putspot(parts, n, s);
    }
    redrawpart(parts, n);
}

// TrackControl calls this over and over while the button is held. It finds the part through
// trackread, compares the control's value with the stored one and picks a message by style: some
// report only the mouse going in and out, others each new value, and two step the value
// themselves. A new value is stored before the message goes out.
void PtoolRTtrackbtn(ControlRef control, ControlPartCode code) {
    mainglobals.noeraserect = 0;
    mainglobals.noeraseregion = 0;
    Handle parts = trackread.partlist;
    const SInt16 n = trackread.partindex;
    // An earlier call's handler may have deleted the part or disposed of the control while the
    // tracking went on.
    if (!validindex(parts, n) || !IsValidControlHandle(control)) return;
    spot s = getspot(parts, n);
    Rect bounds;
    GetControlBounds(control, &bounds);
    // A control still put away is brought into place before its value is read. The sign of its
    // reference tells docontrolup whether it belongs to the background.
    if (EqualRect(&bounds, &parked)) {
        docontrolup(&s, SInt32(GetControlReference(control)) < 0);
        putspot(parts, n, s);
    }
    const SInt32 value = GetControl32BitValue(control);
    const SInt16 stored = spotctlvalue(s);
    std::string message;
    bool changed = false;
    char buffer[64];
    auto inout = [&](ControlPartCode part) {
        // The same control and part as last time send nothing. Otherwise a part code of 0 means
        // that the mouse has left, and any other code that it has entered.
        if (control == prevCtl && part == prevCode) return;
        if (stored != value) setspotctlvalue(s, SInt16(value)), changed = true;
        message = part ? "mouseStillDown in" : "mouseStillDown out";
    };
    const UInt16 style = s.style;
    if (style < 201 || style > 230) {
        message = "mouseStillDown";
    } else if (isoneof(style, {201, 203, 204, 207, 210, 211, 212, 219, 228, 230})) {
        inout(code);
    } else if (isoneof(style, {214, 215, 216, 218, 223, 225, 226, 229})) {
        // For these styles the part's whole rectangle counts as inside, whatever code the control
        // gave. The position is only looked at, so that a replayed drag is not moved on by the
        // question.
        const Point p = mousenow();
        if (PtInRect(p, &s.rect)) code = kControlIndicatorPart;
        inout(code);
    } else if (style == 206) {
    } else if (style == 209) {
        if (value != stored) {
            setspotctlvalue(s, SInt16(value)), changed = true;
            std::snprintf(buffer, sizeof buffer, "mouseStillDown %d", int(value));
            message = buffer;
        }
    } else if (style == 213) {
        const SInt32 minimum = spotctlminimum(s), maximum = spotctlmaximum(s);
        // Without a view size a page is 10. From 50 in a range of 0 to 100 a page down gives 60;
        // from 95 it stops at 100; at 100 nothing changes, so no message is sent.
        const SInt32 page = spotctlviewsize(s) ? spotctlviewsize(s) : 10;
        SInt32 next = value;
        const char* word = "none";
        switch (code) {
            case kControlUpButtonPart: next = std::max(SInt32(stored) - 1, minimum), word = "up"; break;
            case kControlDownButtonPart: next = std::min(SInt32(stored) + 1, maximum), word = "down"; break;
            case kControlPageUpPart: next = std::max(SInt32(stored) - page, minimum), word = "pageUp"; break;
            case kControlPageDownPart: next = std::min(SInt32(stored) + page, maximum), word = "pageDown"; break;
            case kControlIndicatorPart: word = "thumb"; break;
            default: break;
        }
        if (next != stored) {
            setspotctlvalue(s, SInt16(next)), changed = true;
            // The thumb has already moved the control itself. For the arrows and pages the new
            // value has to be given to it.
            if (code != kControlIndicatorPart) SetControl32BitValue(control, next);
            message = std::string("mouseStillDown ") + word;
        }
    } else if (style == 217) {
        SInt32 next = value;
        // Here up raises the value, the opposite of style 213, where up moves towards the minimum.
        // Each call steps by one and stops at the end of the range.
        if (code == kControlUpButtonPart) next = std::min<SInt32>(stored + 1, spotctlmaximum(s));
        if (code == kControlDownButtonPart) next = std::max<SInt32>(stored - 1, spotctlminimum(s));
        if (next != stored) {
            setspotctlvalue(s, SInt16(next)), changed = true;
            SetControl32BitValue(control, next);
            std::snprintf(buffer, sizeof buffer, "mouseStillDown %d", int(next));
            message = buffer;
        }
    } else {
        message = "mouseStillDown";
    }
    // Written back before the send, so that the handler reads the new value and this older copy
    // does not overwrite what the handler changes.
    if (changed) {
        putspot(parts, n, s);
        changelist(parts);
    }
    prevCtl = control;
    prevCode = code;
    // There is no way to return a status from an action procedure. The error is left in
    // trackstatus, and nativetrack returns it once TrackControl is done.
    if (!message.empty())
        if (OSErr err = sendpart(parts, n, message)) mainglobals.trackstatus = SInt16(err);
    // A send can leave the control with empty bounds, as those of a parked one are. It is brought
    // up again so the tracking goes on in place, from a fresh copy of the part that keeps the
    // handler's changes.
    if ((style == 209 || style == 213) && IsValidControlHandle(control) && validindex(parts, n)) {
        GetControlBounds(control, &bounds);
        if (EmptyRect(&bounds)) {
            spot now = getspot(parts, n);
            docontrolup(&now, SInt32(GetControlReference(control)) < 0);
            putspot(parts, n, now);
        }
    }
}

SInt16 PtoolsRTfalseproc() { return 0; }

// --- what the creation and paint tools share --------------------------------------------------

SInt16 newmessage(Handle parts, SInt16 result) {
    PenNormal();
    if (result == nothingmade) return 0;
    if (result) return result;
    if (!parts || spotcount(parts) == 0) return 0;
    // The record is marked changed before lockmessages is looked at: the part exists whether or
    // not its message is sent.
    changelist(parts);
    if (mainglobals.lockmessages) return 0;
    return sendnew(parts, curwindow());
}

SInt16 cardpaintmessage(Handle parts, SInt16 result) {
    PenNormal();
    if (result == nothingmade) return 0;
    // A result of 0 means that paint went onto the card, which is told with "cardPaint". A new
    // bitmap, newbitmap, gets "newGraphic" and then "openPaint"; other values are errors and pass
    // through.
    if (result == 0) return SInt16(sendcard("cardPaint"));
    if (result != newbitmap) return result;
    const SInt16 last = SInt16(spotcount(parts) - 1);
    if (last < 0) return 0;
    if (OSErr err = sendpart(parts, last, "newGraphic")) return SInt16(err);
    // "openPaint" goes to the new bitmap while it is open for painting as it
    // was made: a "newGraphic" handler may have ended the painting, or moved,
    // resized or deleted the bitmap (put down here).
    if (mainglobals.paintspots != parts || !paintintact()) return endchangedpaint();
    // The index comes from the painting state and not from last, since the "newGraphic" handler
    // may have added or moved parts.
    return SInt16(sendpart(parts, mainglobals.paintidx, "openPaint"));
}

SInt16 sendnewspotmessage(const windloc* location, Handle parts) {
    if (!location || mainglobals.lockmessages || !parts || spotcount(parts) == 0) return 0;
    const SInt16 last = SInt16(spotcount(parts) - 1);
    Str255 m;
    if (!newpartmessage(getspot(parts, last), m)) return 0;
    // The location stands in as the current window for the length of the send, and the old one and
    // its port are put back whatever the handler answers.
    const windloc saved = mainglobals.curwind;
    GrafPtr port = GetQDPort();
    mainglobals.curwind = *location;
    if (IsValidWindowPtr(location->window)) SetPort(GetWindowPort(location->window));
    objread ref = partobjread(*location, parts, last);
    // When no memory is found for the name only the marking is skipped; the message is still sent.
    if (Handle name = NewHandle(0)) {
        buildspotid(&ref, 9002, name);
        markhier(2, name);
        DisposeHandle(name);
    }
    // The location's card is the current one for the send, also when no
    // window shows it (a clone onto another card).
    const SInt16 status = SInt16(spotsendat(*location, parts, last, m));
    mainglobals.curwind = saved;
    if (port) SetPort(port);
    return status;
}

// Deletes a part: it announces the change, frees what the part owns, then closes the gap in the
// list. Indexes above n go down by one, so a caller holding them must adjust or find its part
// again.
void squashutil(Handle parts, SInt16 n) {
    if (!validindex(parts, n)) return;
    // Raised first, so that tracking code further up the call chain stops using its index. The
    // part's area is then invalidated while the part is still there to give its place.
    ++mainglobals.layerserial;
    invalspot(parts, n);
    spot s = getspot(parts, n);
    if (s.style == stylegroup && s.cls == classgraphic && s.contents) {
        (void)dumpspot(s.contents);  // a child list: its parts go with it
        // Cleared so that the loop below does not dispose of the child list a second time as a
        // plain handle.
        s.contents = Handle();
    }
    for (hslot* h : {&s.contents, &s.name, &s.script, &s.blob82, &s.blob90})
        if (*h) DisposeHandle(*h), *h = Handle();
    if (s.alts) dumpalt(s.alts);
    if (s.uprops) dumprop(s.uprops);
    if (isversion4button(s)) dumpspotcontrol(&s);
    if ((s.style == stylerectfield || s.style == stylescrollfield) && s.textrec) {
        const WEReference we(s.textrec);
        // When the record belongs to the open field, the field is forgotten before the record
        // goes, so that the globals do not keep a reference to a disposed one.
        if (mainglobals.fieldwe == we) {
            mainglobals.fieldwe = WEReference();
            mainglobals.fieldspots = Handle();
            mainglobals.fieldidx = -1;
        }
        WEDispose(we);
    }
    const Size count = spotcount(parts);
    // The pointer is taken after the disposals and used at once, because a handle's block may
    // move. With five parts and n at 1, the three entries after it move down and the list shrinks
    // to four; for the last part nothing moves. Shrinking before the move would cut off the last
    // entry.
    UInt8* base = deref(parts);
    std::memmove(base + n * spotsize, base + (n + 1) * spotsize, size_t(count - n - 1) * spotsize);
    SetHandleSize(parts, (count - 1) * spotsize);
}

// Shrinks a dragged rectangle until its bitmap fits the limit. Rows are rounded up to 16 bits. For
// 100 by 100 with m at 9 and a limit of 12000, the first cut gives 99 by 99, or 14 * 99 * 9 =
// 12474 bytes, and the loop stops at 96 by 96 with 12 * 96 * 9 = 10368.
void limitbits(Rect* r, Point start, Point end, SInt32 limit, SInt16 depth, SInt16 colour) {
    SInt32 width = r->right - r->left, height = r->bottom - r->top;
    const SInt32 m = (colour ? 8 : 0) + ((UInt16(depth) & 0x8000) ? 1 : 0);
    // Whole-number division makes each cut take at least one from a positive side, so the loop
    // reaches a fit or an empty rectangle. With m at 0 only the first cut is made.
    auto shrink = [&] { width = width * 99 / 100, height = height * 99 / 100; };
    shrink();
    // The rectangle stops shrinking once it is empty: a negative limit never fits.
    while (m && width > 0 && height > 0 && (SInt64(width + 15) / 16) * 2 * height * m > limit) shrink();
    // The corner where the drag began stays fixed and the opposite one moves in: a drag to the
    // right keeps the left edge, a drag to the left keeps the right edge.
    if (start.h < end.h)
        r->right = SInt16(r->left + width);
    else
        r->left = SInt16(r->right - width);
    if (start.v < end.v)
        r->bottom = SInt16(r->top + height);
    else
        r->top = SInt16(r->bottom - height);
}
