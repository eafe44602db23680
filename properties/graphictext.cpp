// The textData of a text graphic: its whole text replaced by a value, or by
// the text of a field with its styles.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/graphictext.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "shell/project.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "storage/vir.h"

namespace props {
namespace {

bool inlist(const objread& ref) {
    return ref.kind == objpart && ref.partlist && ref.partindex >= 0 && ref.partindex < entrycount<spot>(ref.partlist);
}

// The text graphic of the reference, or the error that refuses it.
SInt16 checkgraphic(const objread& ref) {
    if (!inlist(ref)) return errnopart;
    if (loadentry<spot>(ref.partlist, ref.partindex).style != styletextgraphic) return errnotextdata;
    return 0;
}

// A record read from a field's stored text, disposed with its holder.
struct fieldrecord {
    WEReference we{};
    fieldrecord() = default;
    fieldrecord(const fieldrecord&) = delete;
    fieldrecord& operator=(const fieldrecord&) = delete;
    ~fieldrecord() {
        if (we) WEDispose(we);
    }
};

} // namespace

SInt16 setextdata(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    {
        heldref trial;
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &trial.ref, 1)) return err;
        trial.held = true;
        if (SInt16 err = checkgraphic(trial.ref)) return err;
    }
    // The new text: a field's, with its styles, or the value's characters.
    // A styled field keeps its styles beside its text (its contents hold the
    // first one only), so its stored text is read whole into a record.
    fieldrecord copy;
    bool openfield = false;
    if (isfieldcont(tokens + at)) {
        heldref source;
        SInt32 used = 0;
        if (SInt16 err = destination(h, tokens + at, text, vars, &used, &source.ref, 0, 0)) return err;
        source.held = true;
        if (tokens[at + used].token != tkendofline) return errextrawords;
        if (readisfield(&source.ref)) {
            openfield = true;
        } else if (inlist(source.ref)) {
            const spot field = loadentry<spot>(source.ref.partlist, source.ref.partindex);
            if (field.contents) {
                LongRect r{};
                WESetLongRect(&r, field.rect.left, field.rect.top, field.rect.right, field.rect.bottom);
                const textonly unlaid;
                copy.we = createwholewerec(&field, &r, &r);
                if (!copy.we) return errnomemory;
            }
        }
    }
    heldvalue value;
    if (!openfield && !copy.we && !isfieldcont(tokens + at)) {
        if (SInt16 err = setvalue(h, tokens, text, vars, at, &value.value)) return err;
    }
    heldref held;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (SInt16 err = checkgraphic(ref)) return err;
    spot part = loadentry<spot>(ref.partlist, ref.partindex);
    Rect before{};
    calcspot(ref.partlist, ref.partindex, &before);
    if (openfield) {
        if (SInt16 err = graphictextfromopenfield(&part)) return err;
    } else if (copy.we) {
        if (SInt16 err = graphictextfromrecord(&part, copy.we)) return err;
    } else {
        Handle t{};
        if (isfieldcont(tokens + at)) {
            t = NewHandle(0);  // a field without text
        } else if (SInt16 err = fredtonewh(&value.value, &t)) {
            return err;
        }
        HandleGuard tguard(t);
        if (!t) return errnomemory;
        if (SInt16 err = setgraphictext(&part, derefread(t), SInt32(GetHandleSize(t)))) return err;
    }
    storeentry(ref.partlist, ref.partindex, part);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    if (spotshown(part) && showsref(ref)) {
        Rect after{}, both{};
        calcspot(ref.partlist, ref.partindex, &after);
        UnionRect(&before, &after, &both);
        drawedit(&ref.location, &both);
    }
    return 0;
}

} // namespace props
