// The insert and remove commands: an object's script into or out of the
// front and back scripts. Their other forms (menus, picture filters, movies)
// belong to commands that do not exist yet and do nothing.
#include "commands/syscom.h"
#include "foundation/errors.h"
#include "script/hier.h"
#include "script/tokens.h"
#include "script/usings.h"
#include "storage/objread.h"

namespace {

// "[editor] front|back": the list number, or -1.
SInt16 listat(const atom* t, SInt32* used) {
    SInt16 editor = 0;
    *used = 0;
    if (t[0].token == tkeditor) {
        editor = 1;
        *used = 1;
    }
    const UInt16 word = t[*used].token;
    ++*used;
    if (word == tkfront) return SInt16(usefront + editor);
    if (word == tkback) return SInt16(useback + editor);
    return -1;
}

// The slot that the running handler's level mirrors: it never removes itself.
usingslot* keepof(hier* h) { return h ? h->slot : nullptr; }

// "script of object into|from [editor] front|back" and "all scripts from ...".
SInt16 lowusing(hier* h, atom* t, const UInt8* text, Handle vars, bool insert) {
    SInt32 used = 0;
    if (t[0].token == tkall) {
        if (t[1].token != tkscripts || t[2].token != tkfrom) return errnofrom;
        const SInt16 list = listat(t + 3, &used);
        if (list < 0) return errsyntax;
        killusings(list, keepof(h));
        return 0;
    }
    if (t[1].token != tkof) return errnoof;
    objread ref{};
    if (SInt16 err = scanobj(h, t + 2, text, vars, &used, &ref)) return err;
    SInt32 at = 2 + used;
    SInt16 err = 0;
    const UInt16 preposition = insert ? UInt16(tkinto) : UInt16(tkfrom);
    if (t[at].token != preposition) err = insert ? errnointo : errnofrom;
    SInt16 list = -1;
    if (!err) {
        list = listat(t + at + 1, &used);
        if (list < 0) err = errsyntax;
    }
    if (!err) usingscript(list, keepof(h), &ref, insert ? 1 : 0);
    writeobj(&ref);
    return err;
}

} // namespace

SInt16 cominsert(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    atom* t = atoms + (atoms[1].token == tkthe ? 2 : 1);
    if (t[0].token == tkscript) return lowusing(h, t, text, vars, true);
    return 0;
}

SInt16 comremove(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    atom* t = atoms + (atoms[1].token == tkthe ? 2 : 1);
    if (t[0].token == tkscript || (t[0].token == tkall && t[1].token == tkscripts))
        return lowusing(h, t, text, vars, false);
    return 0;
}
