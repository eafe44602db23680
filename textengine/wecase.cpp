// Case changes and the object soup command over the selection.
#include "platform/textutils.h"
#include "textengine/weprivate.h"

#include <algorithm>

// Changes the case of the selected text in place, one style run at a time because the script comes
// from each run's font, and applies a soup handle to the selection. Both commands refuse a
// read-only record and finish by redrawing the selected range.
OSErr WEChangeCase(SInt16 which, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    WEStopInlineSession(we);
    const SInt32 start = r->selStart, end = r->selEnd;
    _WEModify(start, end, end - start, weAKCaseChange, weSaveAll, we);
    for (SInt32 run = WEOffsetToRun(start, we); start < end; ++run) {
        WERunAttributes a;
        _WEGetIndStyle(run, &a, we);
        // Clips the run to the selection: run 0 to 10 with selection 4 to 20 gives 4 to 10.
        const SInt32 s = std::max(a.runStart, start), e = std::min(a.runEnd, end);
        if (s >= end) break;
        const ScriptCode script = wefontscript(a.runAttrs.tsFont);
        // The length is passed as an SInt16, so 70000 bytes go as 32767, 32767 and 4466.
        for (SInt32 p = s; p < e; p += 32767) {
            UInt8* text = deref(werec(we)->hText) + p;
            const SInt16 n = SInt16(std::min<SInt32>(e - p, 32767));
            if (which) UppercaseText(text, n, script);
            else LowercaseText(text, n, script);
        }
        if (a.runEnd >= end) break;
    }
    return _WERedraw(start, end, we);
}

OSErr WEUseSoup(Handle soup, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    const SInt32 s = r->selStart, e = r->selEnd;
    if (OSErr err = _WEApplySoup(s, soup, we)) return err;
    return _WERedraw(s, e, we);
}
