// Selection, activation, update and scrolling.
#include "platform/appearance.h"
#include "platform/textservices.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstdlib>

// Offsets outside the text are pinned, and a reversed pair is swapped with weFAnchorAtEnd set, so
// (9, 4) is stored as 4..9 with its moving end at 4, the end WESelView later scrolls to.
void WESetSelection(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (end < start) {
        r->flags |= weFAnchorAtEnd;
        std::swap(start, end);
    } else {
        r->flags &= ~weFAnchorAtEnd;
    }
    // The anchor flag is already updated here, so the same range given in reverse still changes
    // the moving end, but keeps the typing style and draws nothing.
    if (start == r->selStart && end == r->selEnd) return;
    r->flags &= ~weFNullStyleValid;
    // The caret has to be hidden while the record still holds the old selection.
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    r = werec(we);
    SInt32 oldStart = r->selStart, oldEnd = r->selEnd;
    r->selStart = start;
    r->selEnd = end;
    // With layout or redraw inhibited the new selection is stored, but it is neither drawn nor
    // scrolled to.
    if (wefeature(r, weFInhibitRecal) || wefeature(r, weFInhibitRedraw)) return;
    SInt32 newStart = start, newEnd = end;
    if (r->flags & weFActive) {
        // With each call putting the smaller offset first, the two ranges shrink to the parts
        // where they differ: old 2..8 and new 5..10 become 2..5 and 8..10, and the shared 5..8 is
        // left alone. An inactive field skips this and passes both whole ranges on.
        _WEReorder(&oldStart, &newStart);
        _WEReorder(&oldEnd, &newEnd);
        _WEReorder(&oldEnd, &newStart);
        // _WERedraw takes the selection to show from the record, which is why selStart and selEnd
        // are stored first.
        if (mainglobals.quartztext) {
            // Short of memory a range keeps the hilite it showed until it is drawn again.
            if (oldStart != oldEnd) (void)_WERedraw(oldStart, oldEnd, we);
            if (newStart != newEnd) (void)_WERedraw(newStart, newEnd, we);
        }
    }
    _WEHiliteRange(oldStart, oldEnd, we);
    _WEHiliteRange(newStart, newEnd, we);
    r = werec(we);
    // While the mouse is tracked the caret, the click count and the scroll position are left as
    // they are.
    if (!(r->flags & weFTracking)) {
        if (r->selStart == r->selEnd && !(r->flags & weFCaretVisible)) _WEBlinkCaret(we);
        r = werec(we);
        r->clickCount = 0;
        WESelView(we);
    }
}

void WEActivate(WEReference we) {
    WERec* r = werec(we);
    if (!r || (r->flags & weFActive)) return;
    // The same range is hilited on both sides of the flag change: first to take off the inactive
    // look, then to put on the active one. Setting the flag earlier would make the first call work
    // on the wrong look.
    _WEHiliteRange(r->selStart, r->selEnd, we);
    r = werec(we);
    r->flags |= weFActive;
    _WEHiliteRange(r->selStart, r->selEnd, we);
    if (const TSMDocumentID document = werec(we)->tsmDocument) ActivateTSMDocument(document);
}

void WEDeactivate(WEReference we) {
    WERec* r = werec(we);
    if (!r || !(r->flags & weFActive)) return;
    _WEHiliteRange(r->selStart, r->selEnd, we);
    r = werec(we);
    // The caret is taken down before weFActive is cleared.
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    r = werec(we);
    r->flags &= ~weFActive;
    _WEHiliteRange(r->selStart, r->selEnd, we);
    r = werec(we);
    if (r->offscreen) {
        DisposeGWorld(r->offscreen);
        r->offscreen = GrafPtr();
    }
    if (const TSMDocumentID document = werec(we)->tsmDocument) DeactivateTSMDocument(document);
}

// Drawing is limited to the current clip, the view and updateRgn together; a null updateRgn means
// the whole view. If a region can't be allocated nothing is drawn, and those obtained are still
// disposed.
void WEUpdate(RgnHandle updateRgn, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    RgnHandle savedClip = NewRgn(), savedVis = NewRgn(), work = NewRgn();
    if (savedClip && savedVis && work) {
        GrafPtr port = wemeasureport(r);
        PortGuard guard(port);
        GetClip(savedClip);
        GetPortVisibleRegion(port, savedVis);
        SectRgn(savedClip, r->viewRgn, work);
        if (updateRgn) SectRgn(work, updateRgn, work);
        const bool printing = r->flags & weFPrinting;
        // In a textured window the text draws only inside the work region.
        WindowAttributes attributes = 0;
        WindowRef window = GetWindowFromPort(port);
        const bool textured = !printing && window && GetWindowAttributes(window, &attributes) == noErr &&
                              (attributes & kWindowMetalAttribute);
        if (!printing) SetClip(work);
        if (textured) SetPortVisibleRegion(port, work);
        // The old value is put back after drawing, so a nested update does not end its caller's
        // drawing state.
        const SInt16 drawing = mainglobals.drawingfield;
        mainglobals.drawingfield = 1;
        if (!EmptyRgn(work)) {
            Rect bounds;
            GetRegionBounds(work, &bounds);
            const SInt32 first = _WEPixelToLine(bounds.top - r->destRect.top, we);
            // The bottom edge is exclusive, hence the - 1: with destRect.top 10 and bounds 30..50,
            // the lines at pixels 20 to 39 are drawn.
            const SInt32 last = _WEPixelToLine(bounds.bottom - r->destRect.top - 1, we);
            _WEDrawLines(first, last, !updateRgn, we);
            r = werec(we);
            // The entry past the last line holds the bottom of the text. Whatever the work area
            // has below it must be erased separately, as no line covers it.
            const SInt32 bottom = r->destRect.top + welines(r)[r->nLines].lineOrigin;
            if (bottom < bounds.bottom) {
                const Rect below{SInt16(std::max<SInt32>(bottom, bounds.top)), bounds.left, bounds.bottom, bounds.right};
                weprocas<WEEraseProcPtr>(r->erasHook)(&below, we);
            }
            // Drawing the lines paints over the selection and caret, so they are put back last.
            r = werec(we);
            if (r->selStart != r->selEnd) {
                _WEHiliteRange(r->selStart, r->selEnd, we);
            } else if (r->flags & weFCaretVisible) {
                weredrawcaret(we);
            }
        }
        mainglobals.drawingfield = drawing;
        SetClip(savedClip);
        if (textured) SetPortVisibleRegion(port, savedVis);
        if (!printing && window) ValidWindowRgn(window, werec(we)->viewRgn);
    }
    if (savedClip) DisposeRgn(savedClip);
    if (savedVis) DisposeRgn(savedVis);
    if (work) DisposeRgn(work);
}

void _WEInvalidateView(WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    if (WindowRef window = GetWindowFromPort(wemeasureport(r))) InvalWindowRgn(window, r->viewRgn);
}

void WEScroll(SInt32 dh, SInt32 dv, WEReference we) {
    WERec* r = werec(we);
    if (!r || (dh == 0 && dv == 0)) return;
    // While tracking without proportional scrolling only the sign of a distance counts: with no
    // step set, 37 becomes 10 and -3 becomes -10.
    if ((r->flags & weFTracking) && mainglobals.proportionalscrolling == 0) {
        const SInt32 step = mainglobals.fieldscrollstep ? mainglobals.fieldscrollstep : 10;
        if (dh) dh = dh > 0 ? step : -step;
        if (dv) dv = dv > 0 ? step : -step;
    }
    PortGuard guard(wemeasureport(r));
    ThemeDrawingStateGuard theme;
    NormalizeThemeDrawingState();
    Pattern white;
    // ScrollRect fills the area it vacates with the background pattern.
    BackPat(GetQDGlobalsWhite(&white));
    Rect bounds;
    GetRegionBounds(r->viewRgn, &bounds);
    // A caret left on screen would be moved along with the pixels.
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    r = werec(we);
    // The outline of an inactive selection is removed and its feature bit cleared, so that
    // WEUpdate can't draw part of it during the scroll; it is drawn whole at the end.
    const bool outline = !(r->flags & weFActive) && wefeature(r, weFOutlineHilite);
    if (outline) {
        _WEHiliteRange(r->selStart, r->selEnd, we);
        r = werec(we);
        r->features &= ~(1u << weFOutlineHilite);
    }
    LongRect dest = r->destRect;
    WEOffsetLongRect(&dest, dh, dv);
    // WEUpdate finds its lines from destRect, so this must be stored before the redraw.
    r->destRect = dest;
    // At a distance of the view's full width or height no pixels can be reused, so the whole view
    // is drawn.
    if (std::abs(dh) >= bounds.right - bounds.left || std::abs(dv) >= bounds.bottom - bounds.top) {
        WEUpdate(RgnHandle(), we);
    } else if (RgnHandle uncovered = NewRgn()) {
        ScrollRect(&bounds, SInt16(dh), SInt16(dv), uncovered);
        WEUpdate(uncovered, we);
        DisposeRgn(uncovered);
    }
    if (outline) {
        r = werec(we);
        r->features |= 1u << weFOutlineHilite;
        _WEHiliteRange(r->selStart, r->selEnd, we);
    }
}

void WEPinScroll(SInt32 dh, SInt32 dv, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    // A downward move stops when the text's top meets the view's: with view top 0 and text top
    // -30, a dv of 50 becomes 30. dh is passed on unpinned.
    if (dv > 0) dv = std::min(dv, r->viewRect.top - r->destRect.top);
    else if (dv < 0) dv = std::max(dv, r->viewRect.bottom - r->destRect.bottom);
    WEScroll(dh, dv, we);
}

Boolean _WEScrollIntoView(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    // The hook hears of height changes and scrolls through one flag, cleared after the call. This
    // runs even when automatic scrolling is off.
    auto tell = [&] {
        r = werec(we);
        if (r->flags & weFHeightChanged) {
            if (r->scrlHook) weprocas<WEScrolledProcPtr>(r->scrlHook)(we);
            werec(we)->flags &= ~weFHeightChanged;
        }
    };
    if (!wefeature(r, weFAutoScroll)) {
        tell();
        return false;
    }
    LongPoint p;
    SInt16 height;
    WEGetPoint(offset, 1, &p, &height, we);
    r = werec(we);
    const LongRect view = r->viewRect, dest = r->destRect;
    SInt32 dv = view.top - p.v > 0 ? view.top - p.v : 0;
    if (p.v + height > view.bottom || dv != 0) {
        // With view 0..100 and a 12-high line at 120, d is -32. The clamp to the top comes last,
        // so text shorter than the view rests at its top.
        const SInt32 d = view.bottom - (p.v + height) < 0 ? view.bottom - (p.v + height) : dv;
        dv = std::max(d, view.bottom - dest.bottom);
        dv = std::min(dv, view.top - dest.top);
    }
    SInt32 dh = 0;
    if (!(view.left <= p.h - 1 && p.h < view.right)) {
        // A point outside the view is brought to its middle, then pinned to the text's edges: view
        // 0..200, text 0..400 and p.h 250 give -150.
        dh = (view.left + view.right) / 2 - p.h;
        dh = std::max(dh, view.right - dest.right);
        if (dh > view.left - dest.left) {
            dh = view.left - dest.left;
            // A right-aligned line that does not wrap keeps the field's left margin.
            FourCharCode align = 0;
            Rect margins{};
            Size size = 0;
            if (WEIsCrOnly(we) &&
                WEGetOneAttribute(-1, FOUR_CHAR_CODE("pjst"), &align, sizeof align, we) == noErr &&
                align == FOUR_CHAR_CODE("rght") &&
                WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("marg"), sizeof margins, &size,
                              &margins, we) == noErr &&
                size == sizeof margins)
                dh += margins.left;
        }
    }
    bool scrolled = false;
    if (dh || dv) {
        WEScroll(dh, dv, we);
        // Raised so that tell() below reports the scroll to the hook.
        werec(we)->flags |= weFHeightChanged;
        scrolled = true;
    }
    tell();
    return scrolled;
}

// Follows the end of the selection that moves, opposite the anchor.
Boolean WESelView(WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    return _WEScrollIntoView((r->flags & weFAnchorAtEnd) ? r->selStart : r->selEnd, we);
}
