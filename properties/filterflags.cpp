/*
 * Reads and sets whether one picture filter of a graphic is disabled, working from the tokens of a
 * script expression. Both directions parse the filter first, then the graphic, and hand the two to
 * one lookup that yields the filter list and a checked index. The list's calls deal in enabled
 * states, so the value is inverted on the way in and out. Setting also marks the graphic's owner
 * record changed, drops its picture buffer and redraws it if it shows.
 */
#include "properties/filterflags.h"

#include "card/cardwindow.h"
#include "files/dialogs.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/filterlist.h"
#include "render/geometry.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "shell/project.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cstring>

namespace props {
namespace {

// The filter named by N: its index in the list, or 59.
struct filterspec {
    bool byname = false;
    SInt32 index = 0;
    Str255 name{};
};

// A value that converts to a number is a one-based position, so filter 3 gives index 2; other
// values are kept as a name. On success i has moved past the factor.
SInt16 readspec(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* i, filterspec* spec) {
    heldvalue v;
    SInt32 used = 0;
    if (SInt16 err = factor(h, tokens + *i, text, vars, &used, &v.value)) return err;
    *i += used;
    SInt32 n = 0;
    if (fredtolong(&v.value, &n) == 0) {
        spec->index = n - 1;
        return 0;
    }
    Handle t{};
    if (SInt16 err = fredtonewh(&v.value, &t)) return err;
    spec->byname = true;
    // Byte 0 of a Pascal string is its length, so a longer name is cut at 255 bytes.
    spec->name[0] = UInt8(std::min<Size>(GetHandleSize(t), 255));
    std::memcpy(spec->name + 1, derefread(t), spec->name[0]);
    DisposeHandle(t);
    return 0;
}

bool graphicreference(const atom* a) {
    return a[0].token == tkgraphic || ((a[0].token == tkcard || a[0].token == tkbackground) && a[1].token == tkgraphic);
}

// The filter list of the held graphic and the index: 0, 11, 185 or 59.
SInt16 locate(const objread& ref, const filterspec& spec, Handle* list, SInt32* index) {
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
        return errnopart;
    if (loadentry<spot>(ref.partlist, ref.partindex).cls != classgraphic) return errnotgraphic;
    *list = getfilters(&ref);
    if (!*list) return errmessagebox;
    SInt32 idx = spec.index;
    if (spec.byname) {
        UInt16 found = 0;
        if (!filternametoidx(*list, spec.name, &found)) return errmessagebox;
        idx = found;
    }
    // Filter 0 arrives here as index -1, and with three filters number 4 arrives as 3; both are
    // refused.
    if (idx < 0 || idx >= SInt32(countfilters(*list))) return errmessagebox;
    *index = idx;
    return 0;
}

} // namespace

bool filterform(const atom* tokens) {
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    return tokens[at].token == tkdisabled && tokens[at + 1].token == tkof && tokens[at + 2].token == tkfilter;
}

SInt16 getfilterflag(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // Skips "disabled of filter" and an optional "the", so i starts at 3 or 4.
    SInt32 i = (tokens[0].token == tkthe ? 1 : 0) + 3;
    filterspec spec;
    if (SInt16 err = readspec(h, tokens, text, vars, &i, &spec)) return err;
    if (tokens[i].token != tkof) return errnoof;
    ++i;
    if (!graphicreference(tokens + i)) return errnotgraphic;
    heldref held;
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, tokens + i, text, vars, &used, &held.ref)) return err;
    held.held = true;
    *count = i + used;
    Handle list{};
    SInt32 index = 0;
    if (SInt16 err = locate(held.ref, spec, &list, &index)) return err;
    SInt16 enabled = 0;
    if (!getfilterenablebyidx(list, index, &enabled)) return errsyntax;
    return booltonewfred(enabled ? 0 : 1, value);
}

SInt16 setfilterflag(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt32 i = (tokens[0].token == tkthe ? 1 : 0) + 3;
    filterspec spec;
    if (SInt16 err = readspec(h, tokens, text, vars, &i, &spec)) return err;
    if (tokens[i].token != tkof) return errnoof;
    ++i;
    if (!graphicreference(tokens + i)) return errnotgraphic;
    const SInt32 object = i;
    SInt32 used = 0;
    {
        // Resolves graphic and filter once before the value is evaluated, so a bad reference is
        // reported ahead of a missing "to" or a bad value. It also leaves in used the length of
        // the reference, which locates the "to".
        heldref trial;
        if (SInt16 err = readobj(h, tokens + object, text, vars, &used, &trial.ref)) return err;
        trial.held = true;
        Handle list{};
        SInt32 index = 0;
        if (SInt16 err = locate(trial.ref, spec, &list, &index)) return err;
    }
    i = object + used;
    if (tokens[i].token != tkto) return errnoto;
    heldvalue value;
    if (SInt16 err = setvalue(h, tokens, text, vars, i + 1, &value.value)) return err;
    UInt16 on = 0;
    if (SInt16 err = fredtobool(&value.value, &on)) return err;
    // The trial reference ended with its block, so graphic, list and index are looked up afresh,
    // after the value has been evaluated.
    heldref held;
    if (SInt16 err = readobj(h, tokens + object, text, vars, &used, &held.ref)) return err;
    held.held = true;
    Handle list{};
    SInt32 index = 0;
    if (SInt16 err = locate(held.ref, spec, &list, &index)) return err;
    // A false result ends the command without an error, and nothing is marked changed or redrawn.
    if (!enablefilterbyidx(list, index, on ? 0 : 1)) return 0;
    const objread& ref = held.ref;
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    storeentry(ref.partlist, ref.partindex, s);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    killpictbuffer(&s);
    if (showsref(ref) && spotshown(s)) drawread(&ref);
    return 0;
}

} // namespace props
