// The argument forms shared by the function families.
#include "commands/funforms.h"

#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/tokens.h"
#include "script/eval.h"

// Finds where a function word's operand begins and turns an evaluated value into bytes.
// operandstart leaves the evaluation and the closing parenthesis to its caller, while oneoperand
// evaluates through factor itself and sets *count only on success.
const UInt8* fredbytes(fred* v, SInt32* size) {
    if (v->format < fredhand) formatfred(v, fredstring);
    *size = getfredsize(v);
    return fredaddr(v);
}

SInt16 operandstart(const atom* atoms, SInt32* c, bool* paren) {
    *paren = false;
    if (atoms[0].token == tkthe) {
        if (atoms[2].token != tkof) return errnoof;
        *c = 3;
    } else if (atoms[1].token == tkof) {
        *c = 2;
    } else if (atoms[1].token == tkleftparen) {
        *c = 2;
        *paren = true;
    } else {
        return errnoparen;
    }
    return 0;
}

SInt16 oneoperand(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c;
    if (atoms[0].token == tkthe) {
        if (atoms[2].token != tkof) return errnoof;
        c = 3;
    } else if (atoms[1].token == tkof) {
        c = 2;
    } else if (atoms[1].token == tkleftparen) {
        // Starts at the parenthesis itself, not after it as operandstart does, so factor consumes
        // the closing one too.
        c = 1;
    } else {
        return errnoparen;
    }
    SInt32 used = 0;
    if (SInt16 err = factor(path, atoms + c, text, vars, &used, value)) return err;
    *count = c + used;
    return 0;
}
