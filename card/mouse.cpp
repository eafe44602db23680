/*
 * Chooses the cursor for a mouse position, sends the mouse messages of the tracked part and runs a
 * single tooltip window. curscase decides by the card area, then the tool, then what lies under
 * the point, and falls back to browsecursor, which prefers the cursors that objectcursor has
 * loaded. sendmous prepares a hidden tooltip when the mouse enters a part; checktooltip, called
 * later with the time, shows it or takes it away, and tooltipdue tells when that is next needed.
 * The tracked part is an index and a list in mainglobals, shared by all of these.
 */
#include "card/mouse.h"

#include "appshell/eventloop.h"
#include "card/cardwindow.h"
#include "card/painting.h"
#include "card/tools.h"
#include "foundation/convert.h"
#include "foundation/fred.h"
#include "media/mediaservices.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/projectresources.h"
#include "properties/windowprops.h"
#include "render/fieldgeometry.h"
#include "render/hittest.h"
#include "render/pens.h"
#include "render/spot.h"
#include "script/keywords.h"
#include "script/path.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "textengine/we.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

// Compared with mainglobals.layerserial in sendmous; when the two differ, the tracked part is
// forgotten instead of being sent a message.
UInt16 mousbail = 0;

namespace {

constexpr SInt16 browse = 100;
constexpr SInt16 tooltipkind = 119;
constexpr UInt32 tooltipdelay = 30;     // ticks from "mouseEnter" to showing
constexpr UInt32 tooltiplifetime = 420; // ticks from showing to taking away
constexpr SInt16 universalcursor = 1504;
constexpr UInt32 lockedfield = 0x8;     // lockText
constexpr UInt32 allowdragflag = 0x10000;

// The object cursor's coding: a handle holding a cursor, the arrow, or none.
const Handle arrowcursor = Handle(0xFFFFFFFFu);

// The one tooltip window, or 0. Its picture is an offscreen world whose id is kept in the window's
// reference constant.
WindowRef toolwind = 0;
// The tick at which the tooltip is due to show. Its lifetime is counted from here too: made at
// tick 1000, it is due at 1030 and is taken away after 1450.
UInt32 tooltick = 0;

const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

// --- cursors -----------------------------------------------------------------------------------

void showcursor(ThemeCursor kind) { SetThemeCursor(kind); }

void releasecursor(Handle* cursor) {
    // The arrow is a marker value and not a real handle, so it must not reach DisposeHandle.
    if (*cursor && *cursor != arrowcursor) DisposeHandle(*cursor);
    *cursor = Handle();
}

// Shows a cursor of the object-cursor coding (a cursor in its resource
// form, as findefaultcurs keeps it); false for none.
bool showcoded(Handle cursor) {
    if (!cursor) return false;
    if (cursor == arrowcursor) {
        showcursor(kThemeArrowCursor);
        return true;
    }
    Size size = 0;
    const UInt8* bytes = derefreadsize(cursor, &size);
    Cursor c{};
    // A cursor that cannot be read counts as none, which lets browsecursor try the next choice.
    if (!bytes || cursors::fromresource({bytes, std::size_t(size)}, c) != noErr) return false;
    SetCursor(&c);
    return true;
}

// The user-property list of a card, background, window or project record.
Handle recordprops(Handle record) {
    const Size size = record ? GetHandleSize(record) : 0;
    // The first word of a record names its kind. Each kind is then checked against the size of its
    // own structure before that structure is loaded, so a short record gives no list.
    if (size < 2) return Handle();
    switch (loadrec<UInt16>(derefread(record))) {
    case kindhead: return size >= Size(sizeof(headrec)) ? Handle(loadrec<headrec>(deref(record)).uprops) : Handle();
    case kindcard: return size >= Size(sizeof(cardrec)) ? Handle(loadrec<cardrec>(deref(record)).uprops) : Handle();
    case kindback: return size >= Size(sizeof(backrec)) ? Handle(loadrec<backrec>(deref(record)).uprops) : Handle();
    case kindwind: return size >= Size(sizeof(windrec)) ? Handle(loadrec<windrec>(deref(record)).uprops) : Handle();
    default: return Handle();
    }
}

// The value of the user property of the list; false when it is not there.
bool propvalue(Handle list, const char* name, fred* value) {
    if (!list) return false;
    Str255 key;
    // Builds a length-prefixed key, "objectcursor" getting the length byte 12. One byte holds the
    // length, so names must stay within 255 characters.
    key[0] = UInt8(std::strlen(name));
    std::memcpy(key + 1, name, key[0]);
    return proputil(list, key, value) == 0;
}

// The text of the user property of the list; false when it is not there.
bool proptext(Handle list, const char* name, std::string* out) {
    fred value{};
    if (!propvalue(list, name, &value)) return false;
    Handle text{};
    const bool ok = fredtonewh(&value, &text) == 0;
    // The value is freed whether or not the conversion worked. On failure the caller's string is
    // left as it was.
    disposfred(&value);
    if (!ok) return false;
    out->assign(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    return true;
}

// Sets the default cursor (which 1) or the object cursor (which 0) from the
// first place from the tracked part (when given) through the card (not while
// the background is edited), the background, the window and the project that
// has an "objectcursor" property, as the defaultCursor property reads it;
// false when none has.
bool placecursor(bool withpart, SInt16 which) {
    const windloc& w = mainglobals.curwind;
    fred value{};
    bool found = false;
    // The index is checked against the list's present count, since the tracked part is remembered
    // between calls.
    if (withpart && mainglobals.mousespot >= 0 && mainglobals.mouselist &&
        mainglobals.mousespot < spotcount(mainglobals.mouselist)) {
        const spot part = getspot(mainglobals.mouselist, mainglobals.mousespot);
        found = propvalue(Handle(part.uprops), "objectcursor", &value);
    }
    if (!found && !w.editback) found = propvalue(recordprops(w.card), "objectcursor", &value);
    // The order of this list is the order of precedence; once a value is found the later records
    // are not asked.
    for (Handle record : {w.back, w.wind, w.head})
        if (!found) found = propvalue(recordprops(record), "objectcursor", &value);
    if (!found) return false;
    (void)findefaultcurs(&value, which);  // a cursor that is not there leaves none
    disposfred(&value);
    // True means that a property was found, even if its cursor could not be loaded; showcoded then
    // finds none and shows nothing.
    return true;
}

// The window takes the browse cursor of a dialog: modal or movable modal,
// and not a palette.
bool modalwindow(WindowRef window) {
    WindowClass cls = 0;
    if (!window || GetWindowClass(window, &cls) != noErr) return false;
    return cls == kModalWindowClass || cls == kMovableModalWindowClass;
}

// The object cursor, then the default cursor, then the pointing hand (the
// arrow in a dialog window and with the text tool).
void browsecursor() {
    const windloc& w = mainglobals.curwind;
    // Neither the object cursor nor the default cursor is used while a plugin is involved; the
    // choice is then between the arrow and the hand.
    const bool own = !mainglobals.pluginhost && !w.plugin;
    if (own && mainglobals.allowobjectcursors && showcoded(mainglobals.objcursor)) return;
    if (own && showcoded(mainglobals.defcursor)) return;
    if (w.tool == texttool || modalwindow(w.window))
        showcursor(kThemeArrowCursor);
    else
        showcursor(kThemePointingHandCursor);
}

bool inrect(Point p, const Rect& r) { return PtInRect(p, &r); }

// The cursor over the open field of this window: false when the point is not
// in it.
bool openfieldcursor(Point where) {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldspots || mainglobals.fieldwind != mainglobals.curwind.window ||
        mainglobals.fieldidx >= spotcount(mainglobals.fieldspots))
        return false;
    const spot part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    // Both rectangles start empty, and an empty rectangle contains no point, so a field that
    // cannot scroll has no bar to hit.
    Rect bar{}, ruler{};
    if (fieldcanscroll(&part)) controlrect(&part, &bar);
    rulercontrolrect(&part, &ruler);
    // Tested before the field's own rectangle, so a control gets the arrow even where it lies
    // outside that rectangle.
    if (inrect(where, bar) || inrect(where, ruler)) {
        showcursor(kThemeArrowCursor);
        return true;
    }
    if (!inrect(where, part.rect)) return false;
    if (mainglobals.fieldflag1278) {
        showcursor(kThemePointingHandCursor);
        return true;
    }
    if (mainglobals.allowdnd && (part.flags & allowdragflag) && mainglobals.fieldwe) {
        SInt32 start = 0, end = 0;
        WEGetSelection(&start, &end, mainglobals.fieldwe);
        if (start != end) {
            // The arrow over selected text marks that it can be dragged. The region is a new one
            // that has to be disposed here.
            RgnHandle hilite = WEGetHiliteRgn(start, end, mainglobals.fieldwe);
            const bool over = hilite && PtInRgn(where, hilite);
            if (hilite) DisposeRgn(hilite);
            if (over) {
                showcursor(kThemeArrowCursor);
                return true;
            }
        }
        // Returns true without setting a cursor, so the one now showing stays and the caller looks
        // no further.
        if (mainglobals.allowtsm) return true;
    }
    showcursor(kThemeIBeamCursor);
    return true;
}

// --- tooltips -----------------------------------------------------------------------------------

GWorldPtr tooltipworld(WindowRef window) { return GWorldPtr(UInt32(GetWRefCon(window))); }

// Makes the (hidden) tooltip window of a text.
void maketooltip(const std::string& text) {
    // There is room for only one tooltip, so the old window and its world go before the new ones
    // are made.
    cleartooltip();
    Rect first{70, 70, 100, 100};
    WindowRef window = 0;
    if (CreateNewWindow(kHelpWindowClass, kWindowNoAttributes, &first, &window) != noErr || !window) return;
    SetWindowKind(window, tooltipkind);
    const SInt16 length = SInt16(std::min<std::size_t>(text.size(), 255));
    SInt16 font = 0;
    GetFNum(pstr("\015Lucida Grande"), &font);
    CGrafPtr savedport{};
    GDHandle saveddevice{};
    // The current port is saved because measuring and drawing both change it. It is restored on
    // the failure path below as well as at the end.
    GetGWorld(&savedport, &saveddevice);
    SetPort(GetWindowPort(window));
    TextFont(font);
    TextSize(11);
    TextFace(0);
    // The 6 extra pixels are a margin of 3 on each side, matching the pen start at 3 below: a text
    // 80 pixels wide gives a window of 86.
    const SInt16 width = SInt16(TextWidth(text.data(), 0, length) + 6);
    const SInt16 height = 18;
    SizeWindow(window, width, height, false);
    Rect bounds{0, 0, height, width};
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &bounds, CTabHandle{}, GDHandle{}, 0) != noErr || !world) {
        SetGWorld(savedport, saveddevice);
        DisposeWindow(window);
        return;
    }
    SetGWorld(world, GDHandle{});
    {
        DrawStateGuard state;
        const RGBColor pale{0xFEFF, 0xFEFF, 0xC5C1};
        const RGBColor black{0, 0, 0};
        RGBBackColor(&pale);
        RGBForeColor(&black);
        EraseRect(&bounds);
        // The offscreen world has its own text settings, so the font is set again. It must match
        // the one used for measuring or the text would not fit the width.
        TextFont(font);
        TextSize(11);
        TextFace(0);
        MoveTo(3, 13);
        DrawText(text.data(), 0, length);
    }
    SetGWorld(savedport, saveddevice);
    // From here on the window is the only holder of the world; cleartooltip and updatetooltip find
    // it through this value.
    SetWRefCon(window, SRefCon(world.id));
    toolwind = window;
    tooltick = TickCount() + tooltipdelay;
}

// The tooltip of the tracked part, from its user property "ToolTip".
void parttooltip() {
    if (mainglobals.mousespot < 0 || !mainglobals.mouselist ||
        mainglobals.mousespot >= spotcount(mainglobals.mouselist))
        return;
    const spot part = getspot(mainglobals.mouselist, mainglobals.mousespot);
    std::string text;
    if (!proptext(Handle(part.uprops), "ToolTip", &text)) return;
    if (text.size() > 255) text.resize(255);
    // An empty property makes no tooltip.
    if (!text.empty()) maketooltip(text);
}

// The mouse is still over the tracked part.
bool mouseinpart() {
    if (mainglobals.mousespot < 0 || !mainglobals.mouselist || !IsValidWindowPtr(mainglobals.mousewind) ||
        mainglobals.mousespot >= spotcount(mainglobals.mouselist))
        return false;
    Point where;
    GetGlobalMouse(&where);
    // GlobalToLocal converts for the current port, so the tracked window's port has to be current
    // before the point is compared with the part.
    PortGuard guard(GetWindowPort(mainglobals.mousewind));
    GlobalToLocal(&where);
    const spot part = getspot(mainglobals.mouselist, mainglobals.mousespot);
    return inrect(where, part.rect);
}

// Places the tooltip below and right of the mouse, inside the desktop.
void placetooltip() {
    Point mouse;
    GetGlobalMouse(&mouse);
    MoveWindow(toolwind, SInt16(mouse.h + 10), SInt16(mouse.v + 16), false);
    Rect tip;
    GetWindowBounds(toolwind, kWindowStructureRgn, &tip);
    const Rect desk = velscreen::bounds();
    Rect area = desk;
    InsetRect(&area, 4, 4);
    // Keeps the tooltip from covering the menu bar.
    area.top = SInt16(area.top + GetMBarHeight());
    Rect within;
    if (SectRect(&tip, &area, &within) && EqualRect(&within, &tip)) return;
    // A tooltip wholly outside the area is measured against the desktop without the menu bar
    // allowance.
    if (!SectRect(&tip, &area, &within)) {
        area = desk;
        InsetRect(&area, 4, 4);
    }
    SInt16 up = 0, left = 0;
    // With the tip's bottom at 1010 and the area's at 996 the window moves up by 34, ending 20
    // pixels above the edge. The shift to the left has no such extra.
    if (tip.bottom > area.bottom) up = SInt16(tip.bottom - area.bottom + 20);
    if (tip.right > area.right) left = SInt16(tip.right - area.right);
    // MoveWindow places the content area, while the overlap was measured on the whole structure,
    // so the shift is applied to the content's corner.
    Rect content;
    GetWindowBounds(toolwind, kWindowContentRgn, &content);
    if (up || left) MoveWindow(toolwind, SInt16(content.left - left), SInt16(content.top - up), false);
}

// An index of -1 means that no part is tracked. The list and window are left as they are, so users
// of them must test the index first.
void forgetpart() {
    mainglobals.mousespot = -1;
}

} // namespace

WindowRef tooltipwindow() { return toolwind; }

void cleartooltip() {
    if (toolwind && IsValidWindowPtr(toolwind)) {
        GWorldPtr world = tooltipworld(toolwind);
        // The world goes first, because its id can no longer be read once the window is disposed.
        if (world) DisposeGWorld(world);
        Rect covered;
        // Bounds and visibility are read while the window still exists; they decide what has to be
        // redrawn beneath it.
        GetWindowBounds(toolwind, kWindowStructureRgn, &covered);
        const bool shown = IsWindowVisible(toolwind);
        DisposeWindow(toolwind);
        // Cleared before the redraw, so tooltipwindow already answers 0 while the window beneath
        // is being drawn.
        toolwind = 0;
        WindowRef under = mainglobals.mousewind;
        windloc location{};
        if (shown && under && IsValidWindowPtr(under) && getwind(under, &location)) {
            drawframe(under);
            PortGuard guard(GetWindowPort(under));
            // A Point holds the vertical coordinate first, hence top before left.
            Point topleft{covered.top, covered.left}, bottomright{covered.bottom, covered.right};
            GlobalToLocal(&topleft);
            GlobalToLocal(&bottomright);
            Rect local{topleft.v, topleft.h, bottomright.v, bottomright.h};
            drawedit(&location, &local);
            Rect whole;
            GetPortBounds(GetWindowPort(under), &whole);
            // Takes the window out of the pending updates, so what was just drawn is not drawn a
            // second time.
            ValidWindowRect(under, &whole);
        }
    }
    // Also reached when the window was no longer valid, so the stale reference is dropped.
    toolwind = 0;
}

void updatetooltip() {
    if (!toolwind || !IsValidWindowPtr(toolwind)) return;
    // Shown before BeginUpdate, which limits drawing to the region that needs an update.
    ShowWindow(toolwind);
    GWorldPtr world = tooltipworld(toolwind);
    if (!world) return;
    PortGuard guard(GetWindowPort(toolwind));
    Rect bounds;
    GetPortBounds(world, &bounds);
    BeginUpdate(toolwind);
    {
        DrawStateGuard state;
        // CopyBits tints the copy with the port's foreground and background colours; black and
        // white leave the picture's colours unchanged.
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(GetWindowPort(toolwind)), &bounds,
                 &bounds, srcCopy, RgnHandle{});
    }
    EndUpdate(toolwind);
    QDFlushPortBuffer(GetWindowPort(toolwind), RgnHandle{});
}

void checktooltip(UInt32 now) {
    if (!toolwind) return;
    if (!IsValidWindowPtr(toolwind)) {
        toolwind = 0;
        return;
    }
    // The signed difference stays right when the tick counter wraps: due at 0xFFFFFFF0 and now
    // 0x10 gives 32, not a huge negative gap.
    if (!IsWindowVisible(toolwind) && SInt32(now - tooltick) >= 0) {
        // If the mouse has left the part during the delay, the tooltip is removed without ever
        // having been shown.
        if (!mouseinpart()) {
            cleartooltip();
            return;
        }
        placetooltip();
        updatetooltip();
    }
    if (SInt32(now - (tooltick + tooltiplifetime)) > 0) cleartooltip();
}

// For a visible tooltip the tick is one past its lifetime, because checktooltip removes it only
// when strictly later: due at 1030, the answer is 1451. For a hidden one it is the showing time.
// False leaves the tick untouched.
bool tooltipdue(UInt32* tick) {
    if (!toolwind || !IsValidWindowPtr(toolwind)) return false;
    *tick = IsWindowVisible(toolwind) ? tooltick + tooltiplifetime + 1 : tooltick;
    return true;
}

SInt16 sendmous(SInt16 token) {
    if (mainglobals.mousespot < 0) {
        cleartooltip();
        mainglobals.mousespot = -1;
        return 0;
    }
    // Tracking ends when the tool is no longer browse, the layers have changed or the program is
    // suspended; an old index could then name another part.
    if (mainglobals.curwind.tool != browse || mainglobals.layerserial != mousbail || mainglobals.suspended) {
        cleartooltip();
        forgetpart();
        return 0;
    }
    const WindowRef window = mainglobals.mousewind;
    windloc listed{};
    // A tracked window other than the current one must still be found by getwind before anything
    // is sent to it.
    if (window != mainglobals.curwind.window && !getwind(window, &listed)) {
        forgetpart();
        return 0;
    }
    if (token == mouseleavetoken) cleartooltip();
    // Tooltips come before the test for mouse messages, so they work even when those messages are
    // turned off.
    if (token == mouseentertoken && mainglobals.allowtooltips) parttooltip();
    if (!mainglobals.allowmousemessages) return 0;
    // Index and list are copied because the global index is reset before a leave message goes out;
    // a handler then finds no tracked part.
    const SInt16 index = mainglobals.mousespot;
    const Handle list = mainglobals.mouselist;
    if (token == mouseleavetoken) mainglobals.mousespot = -1;
    Str255 message;
    switch (token) {
    // The octal 012 is the length byte, 10, so 11 bytes are copied; "mouseWithin" has one letter
    // more.
    case mouseentertoken: std::memcpy(message, "\012mouseEnter", 11); break;
    case mouseleavetoken: std::memcpy(message, "\012mouseLeave", 11); break;
    case mousewithintoken: std::memcpy(message, "\013mouseWithin", 12); break;
    default: {
        const unsigned char* word = tokentostring(token);
        std::memcpy(message, word, std::size_t(word[0]) + 1);
        break;
    }
    }
    return SInt16(spotsend(0, list, index, message, window));
}

void objectcursor(SInt16 token) {
    if (token == mouseleavetoken) {
        if (mainglobals.objcursor) releasecursor(&mainglobals.objcursor);
        // The default cursor is worked out again only when no part is tracked, so sendmous, which
        // resets the index on leaving, has to run first.
        if (mainglobals.allowobjectcursors && mainglobals.mousespot < 0) {
            releasecursor(&mainglobals.defcursor);
            if (placecursor(false, 1) && !mainglobals.lockcursor) showcoded(mainglobals.defcursor);
        }
        return;
    }
    if (!mainglobals.allowobjectcursors) return;
    if (token == mouseentertoken || (token == cursorsettoken && mainglobals.mousespot >= 0)) {
        releasecursor(&mainglobals.objcursor);
        // While the cursor is locked the new one is still loaded but not shown; browsecursor can
        // use it later.
        if (placecursor(true, 0) && !mainglobals.lockcursor) showcoded(mainglobals.objcursor);
    }
}

// Returns 0 only when no part of the list lies under the point, which tells the caller to try the
// next layer. Otherwise a cursor has been chosen and the answer is 1.
int lowcursor(Handle list, Point where) {
    const SInt16 index = topmostspot(list, where);
    if (index < 0) return 0;
    const spot part = getspot(list, index);
    const SInt16 tool = mainglobals.curwind.tool;
    if (part.cls == 2) {
        // A field without a scroll bar or ruler keeps empty rectangles here, which match no point.
        Rect bar{}, ruler{};
        if (part.style == 301 || part.style == 303) controlrect(&part, &bar);
        if (fieldhasruler(&part)) rulercontrolrect(&part, &ruler);
        if (tool == 200)
            showcursor(kThemeCrossCursor);
        else if (inrect(where, bar) || inrect(where, ruler))
            showcursor(kThemeArrowCursor);
        else if (tool == texttool || (!(part.flags & lockedfield) && !islist(&part)))
            showcursor(kThemeIBeamCursor);
        else
            browsecursor();
        return 1;
    }
    if (tool == 200) {
        showcursor(part.style == 106 ? kThemeIBeamCursor : kThemeCrossCursor);
        return 1;
    }
    browsecursor();
    return 1;
}

void curscase(Point where) {
    if (mainglobals.cursorhand && !mainglobals.lockcursor) stopbusycursor();
    // During a drag the cursor is left alone.
    if (mainglobals.curdrag) return;
    ShowCursor();
    const windloc& w = mainglobals.curwind;
    SInt16 tool = w.tool;
    // Only the local copy changes, so the text tool follows the browse path while lowcursor and
    // browsecursor still see it in the window's record.
    if (tool == texttool) tool = browse;
    Rect interior;
    lowgetinterior(&interior);
    if (!inrect(where, interior)) {
        showcursor(kThemeArrowCursor);
        return;
    }
    if (tool >= 300 && tool <= 314) {
        // The brush cursor is the project's brush, also before a tool has
        // run in this window.
        takeprojectlists(w);
        paintcurs(tool, where);
        return;
    }
    if (tool == 200) {
        // Card parts lie over background parts and are asked first; while the background is edited
        // they are skipped.
        if (!w.editback && lowcursor(w.cardspots, where)) return;
        if (lowcursor(w.backspots, where)) return;
        showcursor(kThemeCrossCursor);
        return;
    }
    if (tool == 600) {
        Handle resource = GetResource(FOUR_CHAR_CODE("CURS"), universalcursor);
        Cursor c{};
        if (resource && cursors::fromresource({derefread(resource), std::size_t(GetHandleSize(resource))}, c) == noErr)
            SetCursor(&c);
        else
            showcursor(kThemeArrowCursor);
        return;
    }
    if (tool > 600) {
        showcursor(kThemeArrowCursor);
        return;
    }
    // Takes the tools above browse that no earlier test claimed: 320 gets the cross here, while
    // 601 has already got the arrow.
    if (tool > browse) {
        showcursor(kThemeCrossCursor);
        return;
    }
    if (mainglobals.movieidle && mainglobals.moviecount > 0) {
        // A movie that reacts to the mouse keeps the cursor its record names.
        SInt16 cursor = 0;
        // True ends the search even for a nonzero cursor, which is not set here, so the one
        // showing stays.
        if (movieundercursor(where, w.window, &cursor)) {
            if (!cursor) showcursor(kThemeArrowCursor);
            return;
        }
    }
    // The open field comes before the parts of either layer, so its selection and controls decide
    // the cursor rather than the part's general rule.
    if (openfieldcursor(where)) return;
    if (!w.editback && lowcursor(w.cardspots, where)) return;
    if (lowcursor(w.backspots, where)) return;
    browsecursor();
}
