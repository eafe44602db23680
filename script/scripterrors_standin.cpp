// Stand-in: the script-error report and its alert replace this file.
#include "script/scripterrors.h"

#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "shell/mainglobals.h"

namespace {
SInt16 reported = 0;
SInt16 isecure = 0;
} // namespace

void posterror(const hier* h, const atom* token, const UInt8* text) {
    // The texts are compared by address, since the token's offset means something only within the
    // script text of h itself.
    if (!h || !token || h->text != text) return;
    // A negative offset means none is recorded yet, so later posts by outer handlers change
    // nothing.
    if (mainglobals.erroroffset >= 0 || mainglobals.trydepth != 0) return;
    mainglobals.erroroffset = token->offset;
    if (mainglobals.errscript)
        handtohand(h->name, mainglobals.errscript);
    else
        handtonewh(h->name, &mainglobals.errscript);
    isecure = securescript(h->script);
}

void doerror(SInt16 err) {
    // 0 and negative statuses such as statpass (-1000) leave the last number standing.
    if (err < 1) return;
    reported = err;
}

SInt16 lastreportederror() { return reported; }
