// Stand-in: the fields of the global record that the value routines use, until shell/mainglobals.h replaces it.
#pragma once

#include "platform/mactypes.h"

struct mainglobalsrec {
    Handle numberformat;  // the numberFormat text
};
extern mainglobalsrec mainglobals;
