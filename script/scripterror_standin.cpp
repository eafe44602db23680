// Stand-in: the script-error module (script/errors.cpp) replaces this file.
#include "script/scripterror_standin.h"

#include "script/atom.h"
#include "shell/mainglobals.h"

void posterror(hier*, const atom* token, Handle) {
    if (mainglobals.erroroffset < 0 && mainglobals.trydepth == 0) mainglobals.erroroffset = token->offset;
}
