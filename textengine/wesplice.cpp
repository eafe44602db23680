// The two splicing primitives (insertion and deletion of characters, keeping
// lines, runs, objects and the typing style in step) and the redraw after a
// change.
#include "state/mainglobals.h"
#include "textengine/weprivate.h"

#include <algorithm>

void _WEBumpLineStart(SInt32 index, SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    if (index > r->nLines) return;
    WELine* lines = welines(r);
    for (SInt32 i = std::max<SInt32>(index, 0); i <= r->nLines; ++i) lines[i].lineStart += delta;
}

void _WEBumpObjectOffsets(SInt32 offset, SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    // The objects at or past the offset are the end of the chain (its order
    // is the offsets'): from the sentinel backwards to the first before it,
    // so that typing or appending after every object costs nothing.
    for (Handle h = _WEObjectSentinel(r); h;) {
        WEObjectDesc* d = derefas<WEObjectDesc>(h);
        if (!d || d->objectOffset < offset) break;
        d->objectOffset += delta;
        h = d->objectPrevious;
    }
}

namespace {

// Text put at the end (or into the last line, run and paragraph): only the
// entry past the last of each table moves, which is what the general bumps
// come to there. False, with nothing moved, when an offset lies before the
// start of a table's last entry.
bool bumpattheend(WERec* r, SInt32 offset, SInt32 count) {
    if (r->nLines < 1 || r->nRuns < 1 || r->nParas < 1) return false;
    WELine* lines = welines(r);
    WERunEntry* runs = westyleruns(r);
    WERunEntry* paras = weparruns(r);
    if (offset < lines[r->nLines - 1].lineStart || offset - 1 < runs[r->nRuns - 1].runStart ||
        offset < paras[r->nParas - 1].runStart)
        return false;
    lines[r->nLines].lineStart += count;
    runs[r->nRuns].runStart += count;
    paras[r->nParas].runStart += count;
    return true;
}

} // namespace

OSErr _WEInsertText(SInt32 offset, const void* bytes, SInt32 count, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (count < 1) return noErr;
    offset = _WEPinInRange(offset, 0, r->textLength);
    if (r->textLength > 0x7FFFFFFF - 2 - count) return memFullErr;
    // Make room in the run arrays first: nothing below can then fail but the
    // style of the new text, and a failure leaves every table consistent.
    if (OSErr err = _WESplice(r->hText, bytes, count, offset)) return err;
    r = werec(we);
    if (!bumpattheend(r, offset, count)) {
        _WEBumpLineStart(WEOffsetToLine(offset, we) + 1, count, we);
        _WEBumpStyleRunStart(WEOffsetToRun(offset - 1, we) + 1, count, we);
        _WEBumpParaRunStart(WEOffsetToParaRun(offset, we) + 1, count, we);
        r = werec(we);
    }
    r->textLength += count;
    r->nullStyle.style.tsObject = Handle();
    const WEStyle typing = r->nullStyle.style;
    const bool valid = r->flags & weFNullStyleValid;
    _WEBumpObjectOffsets(offset, count, we);
    OSErr err = _WESetStyleRange(offset, offset + count, valid ? weDoAllWithObject : weDoObject, &typing, we);
    r = werec(we);
    if (r->fluxHook) weprocas<WEFluxProcPtr>(r->fluxHook)(offset, count, we);
    return err;
}

void _WERemoveLineRange(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    const SInt32 a = wefindline(welines(r), r->nLines, start);
    const SInt32 b = wefindline(welines(r), r->nLines, end);
    if (b > a) {
        (void)_WESplice(r->hLines, nullptr, -(b - a) * SInt32(sizeof(WELine)), (a + 1) * SInt32(sizeof(WELine)));  // a block always shrinks
        r = werec(we);
        r->nLines -= b - a;
    }
    _WEBumpLineStart(a + 1, start - end, we);
}

OSErr _WEDeleteRange(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    end = std::min(end, r->textLength);
    start = std::max<SInt32>(start, 0);
    if (start >= end) return noErr;
    WERunAttributes first;
    _WEGetExtRunInfo(start, &first, we);
    r = werec(we);
    r->nullStyle.lineHeight = first.runHeight;
    r->nullStyle.ascent = first.runAscent;
    r->nullStyle.style = first.runAttrs;
    r->flags |= weFNullStyleValid;
    if (end == r->textLength) {
        WERunAttributes last;
        _WEGetExtRunInfo(end - 1, &last, we);
        if (last.runAttrs.tsObject) {
            WEStyle plain = last.runAttrs;
            plain.tsObject = Handle();
            if (OSErr err = _WESetStyleRange(end - 1, end, weDoObject, &plain, we)) return err;
        }
    }
    r = werec(we);
    if (OSErr err = _WESplice(r->hText, nullptr, start - end, start)) return err;
    r = werec(we);
    r->textLength -= end - start;
    // The selection is moved by the callers; it is only kept inside the text.
    r->selStart = std::min(r->selStart, r->textLength);
    r->selEnd = std::min(r->selEnd, r->textLength);
    // The lines and runs are found on their old offsets.
    _WERemoveLineRange(start, end, we);
    _WERemoveStyleRunRange(start, end, we);
    _WERemoveParaRunRange(start, end, we);
    _WEBumpObjectOffsets(start, start - end, we);
    r = werec(we);
    if (r->fluxHook) weprocas<WEFluxProcPtr>(r->fluxHook)(start, start - end, we);
    return noErr;
}

namespace {

// Draws the lines of the record in the area (within the view), erasing what
// lies below the last of them, and restores the selection's look there.
OSErr redrawarea(const Rect& drawn, WEReference we) {
    WERec* r = werec(we);
    RgnHandle savedClip = NewRgn(), areaRgn = NewRgn();
    if (!savedClip || !areaRgn) {
        if (savedClip) DisposeRgn(savedClip);
        if (areaRgn) DisposeRgn(areaRgn);
        return memFullErr;
    }
    {
        PortGuard guard(wemeasureport(r));
        GetClip(savedClip);
        RectRgn(areaRgn, &drawn);
        SectRgn(areaRgn, savedClip, areaRgn);
        SetClip(areaRgn);
        const SInt32 firstLine = _WEPixelToLine(drawn.top - r->destRect.top, we);
        const SInt32 lastLine = _WEPixelToLine(drawn.bottom - r->destRect.top - 1, we);
        _WEDrawLines(firstLine, lastLine, true, we);
        r = werec(we);
        const SInt32 lastBottom = r->destRect.top + welines(r)[lastLine + 1].lineOrigin;
        if (lastBottom < drawn.bottom) {
            const Rect rest{SInt16(std::max<SInt32>(lastBottom, drawn.top)), drawn.left, drawn.bottom, drawn.right};
            weprocas<WEEraseProcPtr>(r->erasHook)(&rest, we);
        }
        r = werec(we);
        const SInt32 firstStart = welines(r)[firstLine].lineStart, lastEnd = welines(r)[lastLine + 1].lineStart;
        if (r->selStart != r->selEnd) {
            const SInt32 hs = std::max(std::max<SInt32>(firstStart - 1, 0), r->selStart);
            const SInt32 he = std::min(lastEnd, r->selEnd);
            if (hs < he) _WEHiliteRange(hs, he, we);
        } else if (r->selStart >= firstStart && r->selStart <= lastEnd) {
            r->flags &= ~weFCaretVisible;
            _WEBlinkCaret(we);
        }
        SetClip(savedClip);
    }
    DisposeRgn(savedClip);
    DisposeRgn(areaRgn);
    return noErr;
}

} // namespace

OSErr _WERedraw(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFInhibitRecal)) return noErr;
    const SInt32 oldHeight = r->destRect.bottom - r->destRect.top;
    SInt32 startLine = WEOffsetToLine(start, we), endLine = WEOffsetToLine(end, we);
    if (OSErr err = _WERelayLines(&startLine, &endLine, we)) return err;
    r = werec(we);
    if (wefeature(r, weFInhibitRedraw)) return noErr;
    const SInt32 newHeight = r->destRect.bottom - r->destRect.top;
    const WELine* lines = welines(r);
    const SInt32 top = lines[startLine].lineOrigin;
    SInt32 bottom;
    if (newHeight == oldHeight)
        bottom = endLine >= r->nLines - 1 ? newHeight : lines[endLine + 1].lineOrigin;
    else
        bottom = std::max(oldHeight, newHeight);
    LongRect area{r->destRect.top + top, -32767, r->destRect.top + bottom, 32767};
    Rect quick, view, drawn;
    WELongRectToRect(&area, &quick);
    LongRect lv = r->viewRect;
    WELongRectToRect(&lv, &view);
    if (SectRect(&quick, &view, &drawn))
        if (OSErr err = redrawarea(drawn, we)) return err;
    r = werec(we);
    if (!(r->flags & weFTracking)) WESelView(we);
    return noErr;
}
