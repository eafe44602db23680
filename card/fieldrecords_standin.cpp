// Stand-in: the card display's field editing replaces this file. No field is
// ever open for editing yet; live records are those hung on the part.

#include "card/fieldactivation.h"
#include "platform/standins.h"
#include "storage/objread.h"
#include "storage/recfields.h"

int readisfield(const objread*) { VELMORA_STANDIN(); return 0; }

WEReference getreadwerec(const objread* ref) {
    VELMORA_STANDIN();
    spot part;
    if (ref->kind != objpart && ref->kind != objiota) return WEReference();
    if (!getspot(ref->partlist, ref->partindex, &part)) return WEReference();
    if (part.style != 300 && part.style != 301) return WEReference();
    return WEReference(part.textrec);
}
