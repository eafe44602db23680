#include "card/fieldscrolls.h"

#include "card/fieldactivation.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

#include <algorithm>

bool fieldmaxscroll(const objread* ref, const spot* part, SInt32* maximum) {
    WEReference we = liverecord(ref);
    bool temporary = false;
    if (!we) {
        LongRect dest{}, view{};
        longdestview(part, &dest, &view);
        we = createwerec(part, &dest, &view);
        if (!we) return false;
        temporary = true;
        if (part->flags & 0x800) {  // dontWrap: lines end only at returns
            (void)WEInstallCrOnlyHook(we);  // a flag of the record: it cannot fail here
            (void)WECalText(we);            // a failed layout keeps the lines it had
        }
    }
    LongRect dest{}, view{};
    WEGetDestRect(&dest, we);
    WEGetViewRect(&view, we);
    Rect margins{};
    fldmargins(part, &margins);
    const SInt32 visible = (view.bottom - view.top) - margins.top - margins.bottom;
    // The text's height is its destination's, as the scroll bar takes it:
    // that counts the empty line after a final return, which the lines do not.
    const SInt32 text = dest.bottom - dest.top;
    *maximum = std::max<SInt32>(0, text - visible);
    if (temporary) WEDispose(we);
    return true;
}

void placefieldtext(const objread* ref, const spot* part, SInt32 scroll) {
    WEReference we = liverecord(ref);
    if (!we) return;
    LongRect dest{}, view{};
    WEGetDestRect(&dest, we);
    WEGetViewRect(&view, we);
    Rect margins{};
    fldmargins(part, &margins);
    const SInt32 height = dest.bottom - dest.top;
    dest.top = view.top + margins.top - scroll;
    dest.bottom = dest.top + height;
    WESetDestRect(&dest, we);
    WEUpdate(nullptr, we);
}
