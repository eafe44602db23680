// The fields of the global state record that project storage and the callback
// table use, until the shell's record exists.
// Stand-in: shell/mainglobals.h (the global state record) replaces this header.
#pragma once

#include "platform/mactypes.h"

struct starfile;

struct mainglobalsrecord {
    UInt32 usestamp = 0;          // the use clock, raised before each stamp
    SInt32 objectcache = 40;      // objectCache property
    starfile* projlist = nullptr; // head of the chain of open projects
    starfile* shareproj = nullptr;
    SInt16 openresforks = 0;
    SInt16 windstyled = 0;
    SInt16 wysiwygshown = 0;
    void* fontmenu = nullptr;
    void* procs = nullptr;        // the callback table
    UInt32 mustdie = 0;           // flag word read by theyMustDie; nothing sets it
};

extern mainglobalsrecord mainglobals;
