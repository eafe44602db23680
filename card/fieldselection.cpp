// The open field's selection, caret and undo state.
#include "card/fieldselection.h"

#include "platform/memory.h"
#include "shell/mainglobals.h"
#include "textengine/we.h"
#include "textengine/werec.h"

#include <algorithm>

namespace {

WEReference openwe() { return mainglobals.fieldidx >= 0 ? mainglobals.fieldwe : WEReference{}; }

} // namespace

bool openfieldselection(SInt32* start, SInt32* end, Handle* text) {
    const WEReference we = openwe();
    if (!we) return false;
    SInt32 s = 0, e = 0;
    WEGetSelection(&s, &e, we);
    *text = WEGetText(we);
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
    return deref(stack) && GetHandleSize(stack) > 0;
}
