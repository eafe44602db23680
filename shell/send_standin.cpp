// Stand-in: the shell's send command replaces this file. It delivers a
// message to the object a reference names, or runs it as a statement; the
// words of a literal message are not replaced by variable values, and menus
// and other programs are not reached yet.
#include "commands/syscom.h"
#include "externals/xlookup.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "script/eval.h"
#include "script/path.h"
#include "script/tokens.h"
#include "storage/objread.h"

namespace {

bool isend(UInt16 t) { return t == tkendofline || t == tkendoftext; }

// Runs the message as a statement: the externals first, then the built-ins.
SInt16 runstatement(hier* h, Handle message, Handle vars) {
    HandleGuard text, atoms;
    if (SInt16 err = handtonewh(message, text.out())) return err;
    if (SInt16 err = tokenize(text.get(), atoms.out())) return err;
    atom* a = derefas<atom>(atoms.get());
    SInt16 handled = 0;
    SInt16 err = xlookup(h, a, deref(text.get()), vars, &handled, nullptr, 0);
    if (handled) return err;
    return syscom(h, a, deref(text.get()), vars);
}

SInt16 lowsendlong(Handle message, hier* h, Handle vars, objread* ref) {
    const WindowRef window = ref->location.window;
    switch (ref->kind) {
    case objpart:
        return window ? spotsendlong(2, ref->partlist, ref->partindex, message, window) : SInt16(errnoobject);
    case objcard: return window ? cardsendlong(message, 2, window) : SInt16(errnoobject);
    case objback: return window ? backsendlong(message, window) : SInt16(errnoobject);
    case objwind: return window ? windsendlong(message, window) : SInt16(errnoobject);
    case objproj: return window ? filesendlong(message, window) : SInt16(errnoobject);
    case objshare: return sharesendlong(message);
    case objapp: return runstatement(h, message, vars);
    case objitem:
    case objmenu: return errnoobject;
    default: return 0;
    }
}

} // namespace

SInt16 comsend(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    VELMORA_STANDIN();
    SInt32 at = 1;
    if (tokens[at].token == tkfile) ++at;  // for other programs only
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + at, text, vars, &used, &value)) return err;
    at += used;
    HandleGuard message;
    SInt16 err = fredtonewh(&value, message.out());
    disposfred(&value);
    if (err) return err;
    if (isend(tokens[at].token)) return runstatement(h, message.get(), vars);
    if (tokens[at].token != tkto) return errnoto;
    objread ref{};
    if ((err = scanobj(h, tokens + at + 1, text, vars, &used, &ref))) return err;
    if (!isend(tokens[at + 1 + used].token)) {
        writeobj(&ref);
        return errsyntax;
    }
    err = lowsendlong(message.get(), h, vars, &ref);
    writeobj(&ref);
    return err;
}
