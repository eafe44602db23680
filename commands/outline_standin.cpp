// Stand-in: the outline regions of every style replace this; every part's outline is its rectangle here.
#include "commands/outline.h"

#include "foundation/errors.h"
#include "platform/standins.h"
#include "render/spot.h"
#include "storage/objread.h"

SInt16 getrgnfromspot(const spot* part, RgnHandle* out) {
    VELMORA_STANDIN();
    *out = NewRgn();
    if (!*out) return errnomemory;
    SetRectRgn(*out, part->rect.left, part->rect.top, part->rect.right, part->rect.bottom);
    return 0;
}

SInt16 spotorgn(const objread* ref, RgnHandle* out) {
    VELMORA_STANDIN();
    *out = nullptr;
    if (ref->kind != objpart) return errnopart;
    const spot part = getspot(ref->partlist, ref->partindex);
    return getrgnfromspot(&part, out);
}
