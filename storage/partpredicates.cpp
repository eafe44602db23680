// Part predicates and the upkeep of fields' text records.
#include "storage/partpredicates.h"

#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "foundation/geometry.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

#include <initializer_list>

namespace {

// A null part matches no style, which is what lets the predicates built on this take one without a
// check of their own.
bool styleof(const spot* part, std::initializer_list<UInt16> styles) {
    if (!part) return false;
    for (UInt16 s : styles)
        if (part->style == s) return true;
    return false;
}

bool texttoolon() { return mainglobals.curwind.tool == texttool; }

// The settings byte sits at offset 26 of the entry and `draw` starts at 22, so the index is 4. A
// null part reads as 0, with all settings off.
UInt8 fieldsettings(const spot* part) { return part ? part->draw[26 - 22] : 0; }

bool fieldopen() { return mainglobals.fieldidx >= 0; }

// Calls visit(list, index, part) for every part of the card and background
// lists of the open windows until it answers true; the part is written back
// when it does.
template <class F> bool eachopenpart(F visit) {
    const windloc* windows = derefas<windloc>(mainglobals.windlist);
    for (SInt16 w = 0; windows && w < mainglobals.windcount; ++w) {
        // `visit` may allocate memory and so move the window list's block; the pointer is fetched
        // again for each window, and the entry copied out before its lists are walked.
        windows = derefas<windloc>(mainglobals.windlist);
        const windloc location = windows[w];
        for (Handle list : {location.cardspots, location.backspots}) {
            for (Size i = 0; i < entrycount<spot>(list); ++i) {
                spot s = loadentry<spot>(list, i);
                // `visit` works on a local copy: changes it makes before answering false are
                // dropped, so it must answer true for anything that has to reach the list.
                if (!visit(s)) continue;
                storeentry(list, i, s);
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool isversion4spot(const spot* part) { return part && part->cls == 1 && (part->flags & spotversion4); }
bool hascontentype(const spot* part) { return styleof(part, {205, 207, 210, 211}); }
bool hasize(const spot* part) { return styleof(part, {203, 204, 207, 209, 210, 212, 213, 214, 215, 222}); }
bool hasorientation(const spot* part) { return styleof(part, {209, 210, 222}); }
bool hasbarsize(const spot* part) { return styleof(part, {301, 303}); }
// A style 303 field scrolls or acts as a list depending on the tool: with the text tool this is
// true and `islist` false, with another tool the reverse.
bool fieldcanscroll(const spot* part) { return styleof(part, {301}) || (styleof(part, {303}) && texttoolon()); }
bool islist(const spot* part) { return styleof(part, {302, 303}) && !texttoolon(); }
bool usesnewtext(const spot* part) { return styleof(part, {300, 301}); }
bool allowsobjects(const spot* part) { return usesnewtext(part) && (part->flags & spotobjects); }
bool fieldhasruler(const spot* part) { return usesnewtext(part) && (fieldsettings(part) & fieldruler); }
bool fieldisreadonly(const spot* part) { return fieldsettings(part) & fieldreadonly; }
bool fieldismonostyle(const spot* part) { return fieldsettings(part) & fieldmonostyle; }

bool WEGetAutoIndentFlag(WEReference we) { return WEFeatureFlag(weFAutoIndent, weBitTest, we) != 0; }

void SetAutoIndentSize(WEReference we, SInt16 size) {
    (void)WESetUserInfo(FOUR_CHAR_CODE("TSIZ"), size, we);  // short of memory a record without a size keeps none (0)
}

SInt32 GetAutoIndentSize(WEReference we) {
    SInt32 value = 0;
    return WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &value, we) == noErr ? value : 0;
}

SInt32 GetAutoIndentSpaceWidth(WEReference we) {
    SInt32 value = 0;
    return WEGetUserInfo(FOUR_CHAR_CODE("EMSP"), &value, we) == noErr ? value : 0;
}

// Not a pure query: with the text tool active and no field open it also clears `fieldwe`. A part
// without a text record is ruled out before the references are compared.
bool havefield(const spot* part) {
    if (texttoolon() && !fieldopen()) mainglobals.fieldwe = WEReference();
    return fieldopen() && part && part->textrec && WEReference(part->textrec) == mainglobals.fieldwe;
}

// Forgets the reference only; the record itself is not disposed here, and nothing happens while a
// field is open.
void dumpfield() {
    if (!fieldopen()) mainglobals.fieldwe = WEReference();
}

void resetbgfields(Handle partlist) {
    for (Size i = 0; i < entrycount<spot>(partlist); ++i) {
        spot s = loadentry<spot>(partlist, i);
        if (s.style != 301) continue;
        // The scroll is set on a copy, hence the store that follows.
        setfieldscroll(&s, 0);
        storeentry(partlist, i, s);
    }
    dumpfield();
}

bool fldrecthaschanged(const spot* part) {
    if (!usesnewtext(part) || !part->textrec) return false;
    LongRect dest, view, current;
    longdestview(part, &dest, &view);
    WEGetViewRect(&current, WEReference(part->textrec));
    return !EqualLongRect(&view, &current);
}

void resyncwerects(const spot* part) {
    if (!usesnewtext(part) || !part->textrec) return;
    const WEReference we(part->textrec);
    // Comes before the early return, so the record follows the current port even when its
    // rectangles already match.
    if (WEGetPort(we) != GetQDPort()) WESetPort(GetQDPort(), we);
    LongRect dest, view, oldview, olddest;
    longdestview(part, &dest, &view);
    WEGetViewRect(&oldview, we);
    if (EqualLongRect(&view, &oldview)) return;
    WEGetDestRect(&olddest, we);
    Rect margins;
    fldmargins(part, &margins);
    // The text keeps its laid-out height; only its position and width are taken from the part.
    const SInt32 height = olddest.bottom - olddest.top;
    LongRect newdest{view.top + margins.top, dest.left, view.top + margins.top + height, dest.right};
    const bool samesize = view.right - view.left == oldview.right - oldview.left &&
                          view.bottom - view.top == oldview.bottom - oldview.top;
    // With view size and text width unchanged the lines still break alike, so the scroll offset
    // stays valid and is kept. For example, view top 100, margin 4, height 500 and scroll 30 give
    // a destination from 74 to 574. Otherwise the text starts at its top margin.
    if (samesize && newdest.right - newdest.left == olddest.right - olddest.left) {
        const SInt32 scroll = getfieldscroll(part);
        newdest.top -= scroll;
        newdest.bottom -= scroll;
    }
    WESetViewRect(&view, we);
    WESetDestRect(&newdest, we);
    if (RgnHandle region = NewRgn()) {
        Rect r;
        WELongRectToRect(&view, &r);
        RectRgn(region, &r);
        WESetViewRgn(region, we);
        DisposeRgn(region);
    }
    if (!samesize) (void)WECalText(we);  // a failed layout keeps the lines laid so far
}

int cleanwerecs(int keepchanged) {
    return eachopenpart([&](spot& s) {
        if (!usesnewtext(&s) || !s.textrec) return false;
        const WEReference we(s.textrec);
        const bool changed = GetWERecDirtyFlag(we) != 0;
        if (changed && keepchanged) return false;
        // The text must be packed before the record is disposed, since the unsaved edits exist
        // only in the record.
        if (changed) wenewpacktext(&s, we);
        WEDispose(we);
        // Stored back by `eachopenpart` because true is returned; without it the list would keep a
        // reference to a disposed record.
        s.textrec = 0;
        return true;
    }) ? 1 : 0;
}

int cleanweundos() {
    return eachopenpart([](spot& s) {
        // The open field is passed over, so its count stays as it is.
        if (!usesnewtext(&s) || !s.textrec || WEReference(s.textrec) == mainglobals.fieldwe) return false;
        const WEReference we(s.textrec);
        if (WEGetModCount(we) == 0) return false;
        // A reset record is skipped by the next call, so repeated calls work through the changed
        // records one at a time until 0 comes back.
        WEResetModCount(we);
        return true;
    }) ? 1 : 0;
}
