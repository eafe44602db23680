// The open field's record for the keys' built-in behaviour.
#include "card/fieldkeys.h"

#include "card/cardwindow.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

bool openfieldnextlinehidden(SInt32 at) {
    const WEReference we = mainglobals.fieldidx >= 0 ? mainglobals.fieldwe : WEReference();
    if (!we) return false;
    // Two returns go in and come out again with the engine's undo and
    // redrawing off; the change count and the changed mark are put back.
    const UInt32 modcount = derefas<WERec>(we)->modCount;
    const SInt32 dirty = GetWERecDirtyFlag(we);
    const SInt16 undo = WEFeatureFlag(weFUndo, weBitClear, we);
    const SInt16 inhibit = WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    SInt32 start, end;
    WEGetSelection(&start, &end, we);
    bool hidden = false;
    static const UInt8 returns[2] = {13, 13};
    if (WEPut(at, at, returns, 2, 0xFFF, 0, 0, nullptr, nullptr, we) == noErr) {
        const SInt32 line = WEOffsetToLine(at + 2, we);
        LongRect view;
        WEGetViewRect(&view, we);
        hidden = WEGetHeight(0, line + 1, we) + view.top > view.bottom;
        (void)WEPut(at, at + 2, nullptr, 0, 0xFFF, 0, 0, nullptr, nullptr, we);  // takes out what went in
    }
    WESetSelection(start, end, we);
    WEFeatureFlag(weFInhibitRedraw, inhibit ? weBitSet : weBitClear, we);
    WEFeatureFlag(weFUndo, undo ? weBitSet : weBitClear, we);
    SetWERecDirtyFlag(we, dirty);
    derefas<WERec>(we)->modCount = modcount;
    return hidden;
}

void openfieldselectall() {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldwe) return;
    WESetSelection(0, WEGetTextLength(mainglobals.fieldwe), mainglobals.fieldwe);
}

void redrawopenfield() {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldwe || !mainglobals.fieldwind) return;
    PortGuard port(GetWindowPort(mainglobals.fieldwind));
    clipup();  // the record's rectangles are in card coordinates
    WEUpdate(RgnHandle(), mainglobals.fieldwe);
    clipdown();
}
