// Smaller services of the engine: the smart cut-and-paste rules, character
// types, the coloured erase hook, the cursor over the text, and the line
// primitives that the player does not call.
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/screen.h"
#include "textengine/weprivate.h"

#include <algorithm>

// --- character types and the smart cut-and-paste rules -----------------------------

namespace {
// The script and the start of the text of the same script around an offset.
ScriptCode contextof(SInt32 offset, SInt32* start, WEReference we) {
    SInt32 end;
    const ScriptCode script = _WEGetContext(offset, kLeadingEdge, start, &end, we);
    return script;
}
} // namespace

// An offset outside [0, textLength) gives 0, which _WEIsPunct then counts as punctuation.
SInt16 WECharType(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || offset < 0 || offset >= r->textLength) return 0;
    SInt32 start;
    const ScriptCode script = contextof(offset, &start, we);
    r = werec(we);
    // The hook gets the start of the same-script text and an offset counted from there: with that
    // text starting at 100, offset 105 is passed as 5.
    return weprocas<WECharTypeProcPtr>(r->ctypHook)(wetext(r) + start, SInt16(offset - start), script, we);
}

// An offset outside the text counts as a single byte, so it is neither half of a two-byte
// character.
SInt16 WECharByte(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || offset < 0 || offset >= r->textLength) return smSingleByte;
    SInt32 start;
    const ScriptCode script = contextof(offset, &start, we);
    r = werec(we);
    return weprocas<WECharByteProcPtr>(r->cbytHook)(wetext(r) + start, SInt16(offset - start), script, we);
}

// The type alone is not enough: other classes of the punctuation type, such as digits and symbols,
// give false.
Boolean _WEIsPunct(SInt32 offset, WEReference we) {
    const SInt16 type = WECharType(offset, we);
    const SInt16 cls = type & smcClassMask;
    return (type & smcTypeMask) == smCharPunct && (cls == smPunctNormal || cls == smPunctBlank);
}

// Widens a cut of whole words by one adjoining space, so that no double space stays behind. In
// "one two three", [4, 7) becomes [3, 7) and leaves "one three"; [0, 3) has no space in front and
// becomes [0, 4). A range that is empty, starts or ends inside a word, or has punctuation at
// either end stays as it is.
void _WEIntelligentCut(SInt32* start, SInt32* end, WEReference we) {
    WERec* r = werec(we);
    if (!r || !wefeature(r, weFIntCutAndPaste) || *start >= *end) return;
    SInt32 ws, we1;
    WEFindWord(*start, kLeadingEdge, &ws, &we1, we);
    if (ws != *start) return;
    // The trailing edge asks for the word that ends at this offset, not the one that may begin
    // there.
    WEFindWord(*end, kTrailingEdge, &ws, &we1, we);
    if (we1 != *end) return;
    if (_WEIsPunct(*start, we) || _WEIsPunct(*end - 1, we)) return;
    if (WEGetChar(*start - 1, we) == ' ' && *start > 0) --*start;
    else if (WEGetChar(*end, we) == ' ' && *end < WEGetTextLength(we)) ++*end;
}

// Tells which side of pasted text touches a word: 1 for the right side alone, -1 for the left side
// alone, 0 for both or neither. Text pasted after "one" at the end of the record gives -1. The
// range is that of the text already inserted.
SInt16 _WEIntelligentPaste(SInt32 start, SInt32 end, WEReference we) {
    if (start >= end) return 0;
    if (_WEIsPunct(start, we) || _WEIsPunct(end - 1, we)) return 0;
    const SInt32 length = WEGetTextLength(we);
    // Outside the text the character type is 0: punctuation.
    const bool before = start <= 0 || _WEIsPunct(start - 1, we);
    const bool after = end >= length || _WEIsPunct(end, we);
    if (before && !after) return 1;
    if (after && !before) return -1;
    return 0;
}

// --- the coloured erase hook --------------------------------------------------------

void _WEColorizedErase(const Rect* rect, WEReference) {
    // The background colour is read first because normalizing the drawing state resets it; it is
    // then put back, since EraseRect paints with it.
    RGBColor back;
    GetBackColor(&back);
    NormalizeThemeDrawingState();
    RGBBackColor(&back);
    EraseRect(rect);
    // The port is left with black on white, not with the colours it had on entry.
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
}

OSErr WEInstallEraseHook(WEReference we) {
    const UInt32 proc = weprocref(&_WEColorizedErase);
    return WESetInfo(FOUR_CHAR_CODE("eras"), &proc, we);
}

OSErr WERemoveEraseHook(WEReference we) {
    const UInt32 zero = 0;
    return WESetInfo(FOUR_CHAR_CODE("eras"), &zero, we);
}

// --- lines -------------------------------------------------------------------------

OSErr _WEInsertLine(SInt32 index, const WELine* line, WEReference we) {
    // The array holds nLines + 1 entries, the last one closing the lines, so nLines + 1 is still a
    // valid index and appends.
    WERec* r = werec(we);
    if (!r || index < 0 || index > r->nLines + 1) return paramErr;
    if (OSErr err = _WESplice(r->hLines, line, sizeof(WELine), index * SInt32(sizeof(WELine)))) return err;
    // The count grows after the splice has succeeded, so a failed insertion leaves it matching the
    // array.
    ++werec(we)->nLines;
    return noErr;
}

// Shifts the entries from index through the closing one at nLines. With three lines, index 1 and
// delta 12, entries 1, 2 and 3 move and entry 0 stays.
void _WEBumpOrigin(SInt32 index, SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    if (!r || index > r->nLines) return;
    WELine* lines = welines(r);
    for (SInt32 i = std::max<SInt32>(index, 0); i <= r->nLines; ++i) lines[i].lineOrigin += delta;
}

// --- the cursor over the text ---------------------------------------------------------

Boolean WEAdjustCursor(Point mouse, RgnHandle mouseRgn, WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    RgnHandle work = NewRgn();
    if (!work) return false;
    GrafPtr port = wemeasureport(r);
    PortGuard guard(port);
    Point local = mouse;
    GlobalToLocal(&local);
    // The global position of the local point (0, 0) is the distance by which local regions are
    // shifted to global ones.
    Point origin{0, 0};
    LocalToGlobal(&origin);
    GetPortVisibleRegion(port, work);
    SectRgn(work, r->viewRgn, work);
    OffsetRgn(work, origin.h, origin.v);
    if (!PtInRgn(mouse, work)) {
        // With the mouse outside the visible text, the text is cut out of the caller's region, so
        // that entering it leaves that region.
        if (mouseRgn) DiffRgn(mouseRgn, work, mouseRgn);
        DisposeRgn(work);
        return false;
    }
    ThemeCursor cursor = kThemeIBeamCursor;
    if (wefeature(r, weFDragAndDrop) && r->selStart != r->selEnd) {
        if (RgnHandle hilite = WEGetHiliteRgn(r->selStart, r->selEnd, we)) {
            OffsetRgn(hilite, origin.h, origin.v);
            r = werec(we);
            // Over the selection the arrow waits until the double-click time has passed since the
            // last click, unless that click was on an object.
            if (PtInRgn(mouse, hilite) && (TickCount() - r->clickTime >= GetDblTime() || r->clickEdge == kObjectEdge)) {
                CopyRgn(hilite, work);
                cursor = kThemeArrowCursor;
            } else {
                // The I-beam's area excludes the selection, even while the mouse is over it
                // waiting for the arrow.
                DiffRgn(work, hilite, work);
            }
            DisposeRgn(hilite);
        }
    }
    SetThemeCursor(cursor);
    if (mouseRgn) SectRgn(mouseRgn, work, mouseRgn);
    DisposeRgn(work);
    return true;
}
