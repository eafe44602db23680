#include "card/fieldflags.h"

#include "render/fieldgeometry.h"
#include "textengine/we.h"
#include "textengine/wehooks.h"

void setfieldreadonly(WEReference we, bool on) {
    if (we) WEFeatureFlag(weFReadOnly, on ? weBitSet : weBitClear, we);
}

void setfieldwrap(Handle partlist, SInt16 index, WEReference we, bool dontwrap, bool allowtabs, SInt16 tabsize) {
    if (!we) return;
    if (dontwrap) {
        (void)WEInstallCrOnlyHook(we);  // the hook is a flag of the record: it cannot fail here
    } else {
        (void)WERemoveCrOnlyHook(we);
        if (allowtabs) (void)WEInstallTabHooks(we, tabsize);  // short of memory the tabs keep the standard width
    }
    (void)WECalText(we);  // a failed layout keeps the old lines; the scroll range follows them
    recalcfldscroll(partlist, index, we);
}

void setfieldtabs(Handle partlist, SInt16 index, WEReference we, bool allowtabs, SInt16 tabsize) {
    if (!we) return;
    if (allowtabs)
        (void)WEInstallTabHooks(we, tabsize);  // fails only for a dead record
    else
        (void)WERemoveTabHooks(we);
    (void)WECalText(we);  // as above
    recalcfldscroll(partlist, index, we);
}

void setfieldtabsize(Handle partlist, SInt16 index, WEReference we, SInt16 tabsize) {
    if (!we) return;
    const SInt16 held = WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    (void)WESetTabSize(tabsize, we);  // fails only for a dead record
    WEFeatureFlag(weFInhibitRedraw, held ? weBitSet : weBitClear, we);
    (void)WECalText(we);  // a failed layout keeps the old lines; the scroll range follows them
    recalcfldscroll(partlist, index, we);
}

void setinlinehandlers(bool on) { (void)(on ? WEInstallTSMHandlers() : WERemoveTSMHandlers()); }

void resetfieldtabs() { resetglobaltabs(); }
