// Field activation: opening and closing the field being edited, and packing
// the cached text records of fields back into their parts.
#include "card/fieldactivation.h"

#include "card/cardwindow.h"
#include "card/fieldstyles.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "files/fieldrecords.h"
#include "foundation/errors.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/path.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <optional>

namespace {

const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

bool textfield(const spot& s) { return s.style == stylerectfield || s.style == stylescrollfield; }
bool listfield(const spot& s) { return s.style == stylelistfield || s.style == stylescrolllist; }

// Redraws a part's area in its window and marks the window's port as drawn.
void redrawarea(WindowRef window, Handle list, SInt16 index, SInt16 grow) {
    windloc w{};
    // A window that is no longer known is left alone, so closing code may call this without
    // checking first.
    if (!getwind(window, &w)) return;
    Rect area;
    calcspot(list, index, &area);
    // A negative inset enlarges the area: grow 2 adds 2 pixels on each side.
    InsetRect(&area, SInt16(-grow), SInt16(-grow));
    drawedit(&w, &area);
    Rect all;
    GetPortBounds(GetWindowPort(window), &all);
    ValidWindowRect(window, &all);
}

void collapsetoend(WEReference we) {
    const SInt32 length = WEGetTextLength(we);
    WESetSelection(length, length, we);
}

// Packs a changed cached record into its part (the newer stored form).
// Short of memory the part keeps what it had and the record stays marked
// changed, so that the next put-down packs what it holds: false then.
bool packcached(spot* part, WEReference we) {
    collapsetoend(we);
    return wenewpackwhole(part, we, false) == noErr;
}

// Only forgets the record and does not dispose of it; that is left to the caller.
void forgetopenfield() {
    mainglobals.fieldwe = WEReference();
    mainglobals.fieldspots = Handle();
    mainglobals.fieldidx = -1;
}

} // namespace

void loadfieldrecord(spot* part) {
    // loadfield leaves its result in this global, so it is cleared first. Otherwise the record of
    // the field opened before would be taken for this part's. After the call it may still be none,
    // which the caller has to check.
    mainglobals.fieldwe = WEReference();
    loadfield(part);
    if (mainglobals.fieldwe) return;
    // No record to take: one is built from the stored text (a text field's
    // stays cached in the part).
    LongRect dest, view;
    longdestview(part, &dest, &view);
    mainglobals.fieldwe = westupidertext(&dest, &view, part, fieldisreadonly(part), fieldismonostyle(part));
}

void putupfieldutil(WindowRef window, Handle list, SInt16 index) {
    mainglobals.msgselect = 1;
    if (mainglobals.msgte) TEDeactivate(mainglobals.msgte);
    mainglobals.fieldchanged = 0;
    mainglobals.fieldspots = list;
    mainglobals.fieldwind = window;
    windloc w{};
    if (!getwind(window, &w) || !list || index < 0 || index >= spotcount(list)) return;
    // Whether the field belongs to the card or the background is told by comparing list handles.
    // The record noted next is the card's in both cases.
    mainglobals.fieldclut = list == w.cardspots ? w.cardclut : w.backclut;
    mainglobals.fieldrec = w.cardrec;
    mainglobals.fieldproj = w.proj;
    PortGuard port(GetWindowPort(window));
    spot part = getspot(list, index);
    // Kept for setfieldel, which does not count changes to a locked field as typing.
    mainglobals.fieldflag1278 = (part.flags & spotlocktext) ? 1 : 0;
    loadfieldrecord(&part);
    // Loading may have cached a record in this copy of the part, so the copy goes back into the
    // list; otherwise the cached record would be lost to it.
    if (textfield(part)) putspot(list, index, part);
    if (!mainglobals.fieldwe) {
        // No memory for the record: the field stays closed.
        mainglobals.fieldspots = Handle();
        return;
    }
    // An index of 0 or more is what marks a field as open, so it is set only once there is a
    // record.
    mainglobals.fieldidx = index;
    {
        ThemeDrawingStateGuard theme;
        NormalizeThemeDrawingState();
        WEActivate(mainglobals.fieldwe);
        redrawarea(window, list, index, 0);
    }
}

SInt16 putupfield(WindowRef window, Handle list, SInt16 index) {
    windloc w{};
    if (mainglobals.fieldidx >= 0 || !list || index < 0 || index >= spotcount(list) || !getwind(window, &w))
        return 0;
    putupfieldutil(window, list, index);
    // putupfieldutil returns nothing; a field index still negative is how its failure shows.
    if (mainglobals.fieldidx < 0) return errnomemory;  // no record could be made
    const UInt16 serial = mainglobals.layerserial;
    // The message is a Pascal string whose length is written in octal: \011 is 9, the letters of
    // openField.
    const SInt16 status = SInt16(spotsend(0, list, index, pstr("\011openField"), window));
    // The script may have closed the field. It is opened again only if layerserial has not changed
    // during the message; no second openField is sent.
    if (mainglobals.layerserial == serial && mainglobals.fieldidx < 0) putupfieldutil(window, list, index);
    return status;
}

void putdownfieldutil() {
    if (mainglobals.fieldidx < 0) return;
    const Handle list = mainglobals.fieldspots;
    const SInt16 index = mainglobals.fieldidx;
    const WindowRef window = mainglobals.fieldwind;
    const WEReference we = mainglobals.fieldwe;
    // Cleared before the packing and drawing below, so the redraw finds no open field and a nested
    // call returns at once. The list and window stay in their globals.
    mainglobals.fieldwe = WEReference();
    mainglobals.fieldidx = -1;
    if (!list || index >= spotcount(list)) return;
    spot part = getspot(list, index);
    if (we) {
        WEDeactivate(we);
        collapsetoend(we);
        if (listfield(part)) {
            if (mainglobals.fieldchanged) {
                // Short of memory the list keeps the text it had, as a styled field does.
                (void)wepackolder(&part, we);
            }
            // A list field's record is temporary and is disposed of here, unless it is the very
            // one cached in the part.
            if (part.textrec != we.id) WEDispose(we);
        } else if (textfield(part) && (mainglobals.fieldchanged || GetWERecDirtyFlag(we))) {
            // The changed text goes back into the part at once (the record
            // stays cached), so that everything reading the stored text,
            // drawing included, sees what was typed.
            if (packcached(&part, we)) SetWERecDirtyFlag(we, 0);
        }
    }
    if (listfield(part)) forcelistload(&part, 1);
    putspot(list, index, part);
    // With focus frames shown, the area is 2 pixels larger on each side so that the frame around
    // the field is erased too.
    redrawarea(window, list, index, mainglobals.showfocusrects ? 2 : 0);
}

SInt16 putdownfield() {
    if (mainglobals.fieldidx < 0) return 0;
    const Handle list = mainglobals.fieldspots;
    const SInt16 index = mainglobals.fieldidx;
    const WindowRef window = mainglobals.fieldwind;
    const bool changed = mainglobals.fieldchanged != 0;
    putdownfieldutil();
    // The card is marked changed before the script is told, so the change is noted whatever the
    // script does.
    if (changed && mainglobals.fieldproj) noteerr(changevir(mainglobals.fieldproj, mainglobals.fieldrec));
    // The script hears closeField if the text changed and leaveField if not. Both names have 10
    // letters, \012 in octal.
    const SInt16 status =
        SInt16(spotsend(0, list, index, pstr(changed ? "\012closeField" : "\012leaveField"), window));
    // The handler may have opened a field again. This closes it without another message, and does
    // nothing if none is open.
    putdownfieldutil();
    return status;
}

// Without dispose the changed texts are packed and the records stay cached; with it they are freed
// as well. No script message is sent either way.
void putdownwerecs(Handle list, int dispose) {
    if (!list) return;
    if (dispose) forgetrestylingrecord();
    for (Size i = 0; i < spotcount(list); ++i) {
        spot part = getspot(list, i);
        if (!textfield(part) || !part.textrec) continue;
        const WEReference we(part.textrec);
        WEDeactivate(we);
        // Noted before disposal, because the globals must be cleared if they name the record being
        // freed.
        const bool open = we == mainglobals.fieldwe;
        if (GetWERecDirtyFlag(we)) {
            if (packcached(&part, we) && !dispose) SetWERecDirtyFlag(we, 0);
        }
        if (dispose) {
            WEDispose(we);
            // A zero here makes the next opening build a new record from the stored text instead
            // of reaching for the freed one.
            part.textrec = 0;
            if (open) forgetopenfield();
        }
        putspot(list, i, part);
    }
}

SInt16 putdownspotwerec(spot* part, int dispose) {
    if (!textfield(*part) || !part->textrec) return 0;
    const WEReference we(part->textrec);
    if (we == mainglobals.fieldwe && mainglobals.fieldidx >= 0) {
        // An open field is closed the regular way first, with its script message; a nonzero status
        // stops before anything is packed or freed here.
        if (SInt16 status = putdownfield()) return status;
    }
    collapsetoend(we);
    const bool changed = GetWERecDirtyFlag(we) != 0;
    const bool packed = changed && packcached(part, we);
    if (dispose) {
        if (we == mainglobals.fieldwe) forgetopenfield();
        WEDispose(we);
        part->textrec = 0;
    } else if (packed) {
        SetWERecDirtyFlag(we, 0);
    }
    return 0;
}

void setfieldel(WEReference we, SInt32 changed) {
    if (!we) return;
    SetWERecDirtyFlag(we, changed);
    // For a locked field only the record's own flag changes. fieldchanged stays as it was, so such
    // a change alone does not turn leaveField into closeField.
    if (we == mainglobals.fieldwe && !mainglobals.fieldflag1278) mainglobals.fieldchanged = SInt16(changed);
}

bool readhaswerec(const objread* ref) {
    if (ref->kind != objpart || !ref->partlist || ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist))
        return false;
    windloc w{};
    // The window may have moved on to another card since the reference was made; its record must
    // still be the one the reference names.
    if (!ref->location.window || !getwind(ref->location.window, &w) || w.cardrec != ref->location.cardrec)
        return false;
    const spot part = getspot(ref->partlist, ref->partindex);
    return textfield(part) && part.textrec != 0;
}

bool fldusestabs(const spot* part) { return (part->flags & 0x400000) != 0; }

namespace {

// The reference reaches part index of list in window.
bool readis(const objread* ref, SInt16 index, Handle list, WindowRef window) {
    // The modes use -1 for nothing open, so the index test keeps a closed mode from matching.
    return index >= 0 && list && ref->kind == objpart && ref->partindex == index && ref->partlist == list &&
           ref->location.window == window;
}

} // namespace

int readisfield(const objread* ref) {
    return readis(ref, mainglobals.fieldidx, mainglobals.fieldspots, mainglobals.fieldwind) ? 1 : 0;
}

int readisbmap(const objread* ref) {
    return readis(ref, mainglobals.paintidx, mainglobals.paintspots, mainglobals.paintwind) ? 1 : 0;
}

int readisgraph(const objread* ref) {
    return readis(ref, mainglobals.graphidx, mainglobals.graphspots, mainglobals.graphwind) ? 1 : 0;
}

WEReference getreadwerec(const objread* ref) {
    if (ref->kind != objpart && ref->kind != objiota) return WEReference();
    if (!ref->partlist || ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist)) return WEReference();
    const spot part = getspot(ref->partlist, ref->partindex);
    return textfield(part) ? WEReference(part.textrec) : WEReference();
}

WEReference liverecord(const objread* ref) {
    // The open record comes first because getreadwerec answers for text fields only; an open list
    // field is reached just through the global.
    if (readisfield(ref) && mainglobals.fieldwe) return mainglobals.fieldwe;
    return getreadwerec(ref);
}

void putdowngraph() {
    const Handle list = mainglobals.graphspots;
    const SInt16 index = mainglobals.graphidx;
    if (index < 0 || !list) return;
    const WindowRef window = mainglobals.graphwind;
    const WEReference we(mainglobals.graphte);
    // The mode is ended before anything is drawn, so the redraw below treats the graphic as an
    // ordinary part.
    mainglobals.graphidx = -1;
    mainglobals.graphspots = Handle();
    mainglobals.graphte = Handle();
    if (index >= spotcount(list)) {
        // The part is gone from the list, so there is nowhere to pack the text, but the record
        // still has to be freed.
        if (we) WEDispose(we);
        return;
    }
    windloc w{};
    const bool shown = getwind(window, &w);
    // The port is switched only when the window is found; without one the text is still packed,
    // only nothing is drawn.
    std::optional<PortGuard> port;
    if (shown) port.emplace(GetWindowPort(window));
    spot part = getspot(list, index);
    if (we) {
        SetWERecDirtyFlag(we, 1);
        // Short of memory the graphic keeps the text it had.
        (void)wepackolder(&part, we);
        WEDispose(we);
    }
    putspot(list, index, part);
    Rect bounds;
    // Measured after the part is stored, so the area fits the graphic with its new text.
    calcspot(list, index, &bounds);
    if (shown) {
        InvalWindowRect(window, &bounds);
        drawedit(&w, &bounds);
    }
}

SInt16 putdownmodes() {
    SInt16 status = 0;
    bool any = false;
    if (mainglobals.paintidx >= 0 && mainglobals.paintspots) {
        // Only the painting mode can report an error; the graphic is put down even when this one
        // fails.
        status = putdownbmap();
        any = true;
    }
    if (mainglobals.graphidx >= 0 && mainglobals.graphspots) {
        putdowngraph();
        any = true;
    }
    // One redraw of the current window serves both modes, and is skipped when neither was active.
    if (any) drawedit(&mainglobals.curwind, nullptr);
    return status;
}
