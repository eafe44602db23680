// Clicks: the caret, word and paragraph selection on double and triple
// clicks, shift extension, and the tracking loop while the button is held.
#include "platform/events.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

SInt32 _WEHitWithIndentation(Point p, SInt8* edge, WEReference we) {
    LongPoint lp;
    WEPointToLongPoint(p, &lp);
    WERec* r = werec(we);
    // Script text: a point in a line's indentation hits just after it.
    SInt32 tsiz = 0, emsp = 0;
    if ((r->refCon & (1 << 20)) && WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &tsiz, we) == noErr && tsiz) {
        (void)WEGetUserInfo(FOUR_CHAR_CODE("EMSP"), &emsp, we);  // a record without the setting reads 0
        const SInt32 line = _WEPixelToLine(lp.v - r->destRect.top, we);
        r = werec(we);
        const SInt32 indent = r->destRect.left + emsp * welines(r)[line].lineIndent * tsiz;
        if (lp.h < indent) lp.h = indent + 1;
    }
    return WEGetOffset(&lp, edge, we);
}

namespace {

SInt32 hitat(Point p, SInt8* edge, WEReference we) { return _WEHitWithIndentation(p, edge, we); }

// A plain click that would select one embedded object goes to the object's
// click handler while the mouse is over the object. The handler hears 2 in
// the modifiers when the click is on the object itself, and 1 when it
// repeats a single click the object took (again: the offset of that object,
// -1 for none), so that a link hears a double click although its first click
// left the selection alone. Answers what a next click soon after may repeat:
// the object's offset when the handler took this click as a single one; -1
// when it declined it, or took it as the second click of a double click,
// which ends the pair.
SInt32 clickobject(SInt32 anchor, SInt32 end, SInt8 edge, Point mouse, UInt16 modifiers, UInt32 clickTime,
                   SInt32 again, bool* taken, WEReference we) {
    *taken = false;
    const SInt32 s = edge == kTrailingEdge ? anchor - 1 : anchor;
    const SInt32 e = edge == kLeadingEdge ? end + 1 : end;
    if (s < 0 || e > WEGetTextLength(we) || e - s != 1) return -1;
    Handle object;
    LongRect frame;
    if (WEGetObjectAtOffset(s, &object, we) != noErr || WEGetObjectFrame(object, &frame) != noErr) return -1;
    LongPoint p;
    WEPointToLongPoint(mouse, &p);
    if (!WELongPointInLongRect(&p, &frame)) return -1;
    UInt16 told = modifiers;
    if (anchor + 1 == end) told |= 2;
    if (s == again) told |= 1;
    if (!_WEClickObject(mouse, told, clickTime, object)) return -1;
    *taken = true;
    return (told & 1) ? -1 : s;
}

} // namespace

UInt16 WEGetClickCount(WEReference we) {
    WERec* r = werec(we);
    return r ? r->clickCount : 0;
}

void WEClick(Point hitPoint, UInt16 modifiers, UInt32 clickTime, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    // An object's click handler, or a drop of the dragged selection, may
    // delete the field.
    const recordhold hold(we);
    WEStopInlineSession(we);
    r = werec(we);
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    SInt8 edge;
    SInt32 offset = hitat(hitPoint, &edge, we);
    r = werec(we);
    const bool soon = clickTime - r->clickTime < GetDblTime();
    const bool repeated = soon && offset == r->clickOffset;
    // The object that took the click before, when this one follows it soon.
    const SInt32 again = soon ? r->objectClickOffset : -1;
    // A click on the one selected object goes to the object first.
    Handle object;
    if (WEGetSelectedObject(&object, we) == noErr && WEGetObjectType(object) != FOUR_CHAR_CODE("Link") &&
        _WEOffsetInRange(offset, edge, r->selStart, r->selEnd) &&
        _WEClickObject(hitPoint, UInt16(repeated ? modifiers | 1 : modifiers), clickTime, object))
        return;
    r = werec(we);
    r->clickTime = clickTime;
    r->clickOffset = offset;
    r->clickEdge = edge;
    r->objectClickOffset = -1;
    const bool shift = modifiers & 0x200;
    const bool plain = !shift && !repeated;
    SInt32 anchor;
    if (shift) {
        // The click count stays: after a double click shift extends by words.
        anchor = (r->flags & weFAnchorAtEnd) ? r->selEnd : r->selStart;
    } else if (!repeated) {
        if (wefeature(r, weFDragAndDrop) && r->selStart != r->selEnd &&
            _WEOffsetInRange(offset, edge, r->selStart, r->selEnd)) {
            if (_WEDrag(hitPoint, modifiers, clickTime, we) != 128) return;
        }
        r = werec(we);
        r->clickCount = 0;
        anchor = offset;
    } else {
        ++r->clickCount;
        SInt32 s, e;
        if (r->clickCount == 1)
            WEFindWord(offset, edge, &s, &e, we);
        else
            WEFindParagraph(offset, edge, &s, &e, we);
        r = werec(we);
        r->anchorStart = s;
        r->anchorEnd = e;
        anchor = s;
    }
    r = werec(we);
    r->flags |= weFTracking;
    Point mouse = hitPoint;
    SInt32 end = offset;
    do {
        offset = hitat(mouse, &edge, we);
        r = werec(we);
        SInt32 from = anchor;
        if (r->clickCount == 0) {
            end = offset + (edge == kObjectEdge ? 1 : 0);
        } else {
            SInt32 s, e;
            if (r->clickCount == 1)
                WEFindWord(offset, edge, &s, &e, we);
            else
                WEFindParagraph(offset, edge, &s, &e, we);
            r = werec(we);
            if (offset <= r->anchorStart) {
                from = r->anchorEnd;
                end = s;
            } else {
                from = r->anchorStart;
                end = e;
            }
        }
        if (plain) {
            bool taken = false;
            const SInt32 repeatable = clickobject(anchor, end, edge, mouse, modifiers, clickTime, again, &taken, we);
            if (taken) {
                // The object took the click: the selection stays, and the
                // next click is no repeat of this one for the selection; it
                // is one for the object when it comes soon after a single
                // click.
                r = werec(we);
                r->clickOffset = -1;
                r->objectClickOffset = repeatable;
                break;
            }
        }
        WESetSelection(from, end, we);
        r = werec(we);
        if (r->clikHook && !weprocas<WEClickLoopProcPtr>(r->clikHook)(we)) break;
        GetMouse(&mouse);
    } while (StillDown());
    r = werec(we);
    r->flags &= ~weFTracking;
    if (r->selStart == r->selEnd && !(r->flags & weFCaretVisible)) _WEBlinkCaret(we);
}
