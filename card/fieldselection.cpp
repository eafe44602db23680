// The open field's selection, caret and undo state.
#include "card/fieldselection.h"

#include "card/fieldscrollbar.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fields.h"
#include "render/spot.h"
#include "script/textsearch.h"
#include "state/mainglobals.h"
#include "state/werec.h"
#include "textengine/we.h"

#include <algorithm>

namespace {

// Reports and changes the selection of the open field, whose text record, part list and index sit
// in mainglobals. The reporting functions go through openwe, which yields a null record while
// fieldidx is negative, so they answer false or (0, 0) then. The selecting functions change the
// record first and redraw the ruler last, because the ruler is drawn from the record as it then
// stands. selectinopenfield also keeps the part's stored scroll in step with where the text ends
// up.
WEReference openwe() { return mainglobals.fieldidx >= 0 ? mainglobals.fieldwe : WEReference{}; }

} // namespace

bool openfieldselection(SInt32* start, SInt32* end, Handle* text) {
    const WEReference we = openwe();
    if (!we) return false;
    SInt32 s = 0, e = 0;
    WEGetSelection(&s, &e, we);
    *text = WEGetText(we);
    // Both ends are pinned, the end against the already pinned start, so start <= end <= size
    // holds: with 10 bytes of text, 8..14 becomes 8..10. A text handle without a block counts as
    // size 0.
    const SInt32 size = deref(*text) ? SInt32(GetHandleSize(*text)) : 0;
    *start = std::clamp(s, SInt32(0), size);
    *end = std::clamp(e, *start, size);
    return true;
}

Point openfieldcaret() {
    Point p{};
    const WEReference we = openwe();
    if (!we) return p;
    SInt32 s = 0, e = 0;
    WEGetSelection(&s, &e, we);
    LongPoint lp{};
    SInt16 height = 0;
    // 50: the caret in the paragraph's own direction.
    WEGetPoint(s, 50, &lp, &height, we);
    WELongPointToPoint(&lp, &p);
    return p;
}

bool openfieldcanundo(bool redo) {
    const WEReference we = openwe();
    if (!we || !derefread(we)) return false;
    const WERec* r = reinterpret_cast<const WERec*>(derefread(we));
    const Handle stack = redo ? r->redoStack : r->undoStack;
    // A stack that exists but is empty counts as nothing to undo.
    return deref(stack) && GetHandleSize(stack) > 0;
}

namespace {

// Redraws the open field's ruler (its text record is current).
void drawruler() {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldspots) return;
    spot part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    wefakerulercontrol(&part, mainglobals.fieldwe);
}

} // namespace

void selectgraphictext() {
    const WEReference we = WEReference(mainglobals.graphte);
    if (!we) return;
    WESetSelection(0, WEGetTextLength(we), we);
    WEUpdate(RgnHandle{}, we);
}

void selectopenfield(SInt16 mode) {
    const WEReference we = mainglobals.fieldwe;
    if (!we) return;
    const SInt32 length = WEGetTextLength(we);
    if (mode == tkafter) WESetSelection(length, length, we);
    else if (mode == tkbefore) WESetSelection(0, 0, we);
    else WESetSelection(0, length, we);
    // The drawn part is switched to the open field only while WEUpdate runs, then put back, so an
    // outer drawing pass keeps its own part.
    const Handle drawnspot = mainglobals.drawnspot;
    const SInt16 drawnidx = mainglobals.drawnidx;
    mainglobals.drawnspot = mainglobals.fieldspots;
    mainglobals.drawnidx = mainglobals.fieldidx;
    {
        PortGuard port(GrafPtr(GetWindowPort(mainglobals.fieldwind)));
        WEUpdate(RgnHandle{}, we);
    }
    mainglobals.drawnspot = drawnspot;
    mainglobals.drawnidx = drawnidx;
    drawruler();
}

void selectinopenfield(SInt32 start, SInt32 end, SInt16 mode) {
    const WEReference we = mainglobals.fieldwe;
    if (!we || mainglobals.fieldidx < 0) {
        selectext(start, end, mode);
        return;
    }
    spot part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    const SInt32 old = getfieldscroll(&part);
    LongRect before{};
    WEGetDestRect(&before, we);
    // Selecting scrolls a field that follows its selection just far enough
    // to show the selection's end: where the start lay before that decides.
    selectext(start, end, mode);
    LongRect view{}, dest{};
    WEGetViewRect(&view, we);
    WEGetDestRect(&dest, we);
    SInt32 from = 0, to = 0;
    WEGetSelection(&from, &to, we);
    LongPoint at{};
    SInt16 height = 0;
    WEGetPoint(from, 0, &at, &height, we);
    // selectext may already have scrolled the text, so that movement is taken out again: if
    // dest.top went from 100 to 40 and the start is now at 90, it lay at 150 before.
    const SInt32 was = at.v - (dest.top - before.top);
    auto inview = [&](SInt32 v) { return v >= view.top && v + height <= view.bottom; };
    if (inview(was) && inview(at.v)) {
        drawruler();
        return;
    }
    // Puts the start at mid-view: with a view of 100..300, was 500 and old 50, scroll is 500 - 200
    // + 50 = 350.
    SInt32 scroll = was - (view.top + (view.bottom - view.top) / 2) + old;
    SInt32 most = (dest.bottom - dest.top) - (view.bottom - view.top) + ((part.flags & spotwidemargins) ? 4 : 0);
    if (scroll > most) scroll = most;
    // Must follow the upper limit, which is negative when the text is shorter than the view.
    if (scroll < 0) scroll = 0;
    part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    keepfieldscroll(mainglobals.fieldwind, mainglobals.fieldspots, mainglobals.fieldidx, scroll,
                    getfieldscroll(&part));
    part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    // before.top + old is the text's top at scroll 0; subtracting the current dest.top leaves only
    // the distance still to move after selectext.
    WEScroll(0, before.top + old - scroll - dest.top, we);
    {
        PortGuard guard(GrafPtr(GetWindowPort(mainglobals.fieldwind)));
        wefakecontrol(&part, we);
    }
    wefakerulercontrol(&part, we);
}
