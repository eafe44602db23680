/*
 * Resets the interpreter's one context, carrying the path buffers across by copy.
 */
#include "script/context.h"

interpcontext interpstate;

void resetinterp() {
    const interpcontext::pathstate paths = interpstate.paths;
    interpstate = interpcontext{};
    interpstate.paths = paths;
}
