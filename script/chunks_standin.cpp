// Stand-in: the chunk expressions replace this file.
#include "script/chunks.h"

#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/objread.h"

namespace {
constexpr SInt16 errnochunk = 4;
constexpr SInt16 errnotcontainer = 45;
} // namespace

// Refuses any chunk expression with errnochunk: no tokens are used and the value stays as the
// caller passed it.
SInt16 sourcechunk(hier*, atom*, const UInt8*, Handle, SInt32* count, fred*) {
    *count = 0;
    return errnochunk;
}

// Resolves a whole container, either the message or a variable, with a range covering all its
// text. The count is set last, so after an error it is still 0.
SInt16 destination(hier*, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref,
                   SInt16 maycreate, SInt16 literalisit) {
    *count = 0;
    ref->chunkflag = 0;
    SInt16 t = SInt16(tokens[0].token);
    if (t >= tkfirstconstant && t <= tklastconstant) return errnotcontainer;
    if ((t >= tkfirstchunk && t <= tklastchunk) || (t >= tkfirstordinal && t <= tklastordinal)) return errnochunk;
    SInt32 used = 1;
    if (t == tkthe && tokens[1].token == tkmessage) {
        t = tkmessage;
        used = 2;
    }
    if (t == tkmessage) {
        // The optional noun is one more token: "message box" uses 2 and "the message box" 3.
        if (tokens[used].token == tkbox || tokens[used].token == tkwindow) ++used;
        ref->contkind = 2;
        // The handle still belongs to mainglobals, so the value is marked as borrowed.
        ref->contvalue = fred{};
        ref->contvalue.kind = fredborrowed;
        ref->contvalue.format = fredhand;
        ref->contvalue.text = mainglobals.msgtext;
        ref->start = 0;
        ref->end = UInt32(GetHandleSize(mainglobals.msgtext));
    } else {
        varentry e;
        SInt16 err;
        if (t == tkstring) {
            if (!literalisit) return errnotcontainer;
            err = getitvars(vars, &e);
        } else if (maycreate && !mainglobals.explicitvars) {
            // With explicitvars set, maycreate is not enough: the name is then looked up and must
            // already exist.
            err = createvars(tokens, text, vars, &e);
        } else {
            err = findvars(tokens, text, vars, &e);
            if (err == 16) err = errnotcontainer;
        }
        if (err) return err;
        ref->contkind = 1;
        ref->contvalue = *derefas<fred>(e.value);
        ref->start = 0;
        // A string keeps its length in byte 0, so "abc" gives the range 0 to 3; other formats
        // count as empty.
        ref->end = ref->contvalue.format == fredhand ? UInt32(GetHandleSize(ref->contvalue.text))
                   : ref->contvalue.format == fredstring ? ref->contvalue.str[0] : 0;
    }
    ref->addlines = ref->additems = ref->delcount = 0;
    *count = used;
    return 0;
}
