// Stand-in: the function families of the later command and function work
// replace these; each takes its call's atoms and answers the empty text.
#include "commands/sysfun_standin.h"
#include "platform/standins.h"
#include "script/usings.h"

#include "commands/sysfun.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

SInt16 funstandin(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = atoms->token == tkthe ? 2 : 1;
    if (atoms[c].token == tkleftparen) {
        for (int depth = 0;; ++c) {
            const int t = atoms[c].token;
            if (t == tkendofline || t == tkendoftext) return 8;
            if (t == tkleftparen) ++depth;
            if (t == tkrightparen && --depth == 0) break;
        }
        ++c;
    } else if (atoms[c].token == tkof) {
        fred argument{};
        SInt32 used = 0;
        if (SInt16 err = factor(path, atoms + c + 1, text, vars, &used, &argument)) return err;
        disposfred(&argument);
        c += 1 + used;
    }
    *count = c;
    newfred(value, fredowned, fredstring, 0);
    return 0;
}
