// Stand-in: the built-in function dispatcher replaces this file. Only "the result" answers;
// every other function gives the empty text.
#include "commands/sysfun.h"

#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "foundation/variables.h"
#include "platform/memory.h"

namespace {
constexpr SInt16 funresult = 3146;
}

SInt16 sysfun(hier*, atom* tokens, const UInt8*, Handle, SInt32* count, fred* value) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    *count = at + 1;
    if (tokens[at].token == funresult) return handtonewfred(mainglobals.result, value);
    return stringtonewfred(reinterpret_cast<const unsigned char*>("\0"), value);
}

SInt16 globaltofred(fred* value) {
    newfred(value, fredowned, fredhand, 0);
    int n = mainglobals.globals ? int(GetHandleSize(mainglobals.globals) / Size(sizeof(varentry))) : 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) appendcharfred(value, ',');
        Handle name = derefas<varentry>(mainglobals.globals)[i].name;
        if (deref(name)) HandAndHand(name, value->text);
    }
    return 0;
}
