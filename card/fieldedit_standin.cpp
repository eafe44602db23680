// Stand-in: the card display's field editing, configuration and geometry replace this file. A field
// keeps a live record only while it is open for editing (see the activation stand-in beside this).

#include "card/fieldactivation.h"
#include "card/fieldconfig.h"
#include "card/fieldgeometry.h"
#include "card/textediting.h"
#include "foundation/partpredicates.h"
#include "platform/standins.h"
#include "storage/fieldtext.h"
#include "storage/objread.h"
#include "storage/records.h"
#include "textengine/we.h"

void weinsert(const void* text, SInt32 length, WEReference we) {
    VELMORA_STANDIN();
    SInt32 start, end;
    WEGetSelection(&start, &end, we);
    WEPut(start, end, text, length, 0xFFF, 0, 0, nullptr, nullptr, we);
}

void weconfigure(bool dontwrap, bool scrolling, bool, bool readonly, bool monostyle, WEReference we) {
    VELMORA_STANDIN();
    if (dontwrap) WEInstallCrOnlyHook(we);
    else WERemoveCrOnlyHook(we);
    WEFeatureFlag(weFAutoScroll, scrolling ? weBitSet : weBitClear, we);
    WEFeatureFlag(weFReadOnly, readonly ? weBitSet : weBitClear, we);
    WEFeatureFlag(weFMonoStyled, monostyle ? weBitSet : weBitClear, we);
}

void SetFieldMargins(const spot*, WEReference) { VELMORA_STANDIN(); }

void longdestview(const spot* part, LongRect* dest, LongRect* view) {
    VELMORA_STANDIN();
    Rect d, v;
    ldestview(part, &d, &v);
    WERectToLongRect(&d, dest);
    WERectToLongRect(&v, view);
}

void SetScrollBarFlag(WEReference, bool) { VELMORA_STANDIN(); }

void SetAllowObjectsFlag(WEReference we, bool flag) {
    VELMORA_STANDIN();
    const SInt32 kind = flag ? 2 : 1;
    WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("ftyp"), sizeof kind, &kind, we);
    // Bit 18 of the reference is what the engine reads.
    const SInt32 bit = 1 << 18;
    WESetReference(flag ? WEGetReference(we) | bit : WEGetReference(we) & ~bit, we);
}

void WEInstallScrollCallbackHook(WEReference) { VELMORA_STANDIN(); }

SInt32 getfieldscroll(const spot* part) {
    VELMORA_STANDIN();
    if (part->cls != 2) return 0;
    return loadrec<SInt32>(part->classwords + 2);
}

void setfieldscroll(spot* part, SInt32 scroll) {
    VELMORA_STANDIN();
    if (part->cls == 2) storerec(part->classwords + 2, scroll);
}

bool readhaswerec(const objread* ref) {
    VELMORA_STANDIN();
    if (ref->kind != objpart || !ref->location.window || ref->partindex < 0 ||
        ref->partindex >= entrycount<spot>(ref->partlist))
        return false;
    const spot part = loadentry<spot>(ref->partlist, ref->partindex);
    return usesnewtext(&part) && !islist(&part) && part.textrec != 0;
}

void putdownspotwerec(spot* part, int dispose) {
    VELMORA_STANDIN();
    if (!usesnewtext(part) || !part->textrec) return;
    const WEReference we(part->textrec);
    if (GetWERecDirtyFlag(we)) wenewpacktext(part, we);
    if (dispose) {
        WEDispose(we);
        part->textrec = 0;
    }
}

void putdownwerecs(Handle partlist, int dispose) {
    VELMORA_STANDIN();
    for (Size i = 0; i < entrycount<spot>(partlist); ++i) {
        spot s = loadentry<spot>(partlist, i);
        if (!s.textrec) continue;
        putdownspotwerec(&s, dispose);
        storeentry(partlist, i, s);
    }
}

void recalcfldscroll(Handle, SInt16, WEReference) { VELMORA_STANDIN(); }

