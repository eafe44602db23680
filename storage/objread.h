// Stand-in: the object-reference module (parsing and resolving references, releasing them) replaces this file.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"
#include "shell/menuline.h"
#include "shell/windloc.h"

struct hier;

// A resolved object reference. The caller clears it before use; it owns no
// handle of its own.
struct objread {
    UInt16 kind;        // 0 none, 1 menu item, 2 menu, 3 part, 4 card, 5 background, 6 window,
                        // 8 project, 9 shared script, 10 the application, 11 field object
    menuline menu;      // kinds 1 and 2: the menu's entry
    SInt16 itemindex;   // kind 1: 0-based item; kind 11: object index
    UInt16 barflag;     // kinds 1, 2: the menu belongs to the menu bar; kind 11: found
    windloc location;   // the card the reference reaches
    SInt16 partindex;   // 0-based index in the part list
    UInt32 partowner;   // record id of the card or background owning the part list
    Handle partlist;    // the owner's part list
    // Container fields, filled by the chunk and container code and read by
    // the writing commands.
    SInt16 contkind;    // 0 field, 1 variable, 2 message box, 3 selection
    UInt16 chunkflag;   // 1 when a chunk of the container is the target
    UInt32 start;       // target range, byte offsets into the container's text
    UInt32 end;
    fred contvalue;     // a variable's working copy, or the container's borrowed text
    SInt32 addlines;    // line delimiters missing before the target line
    SInt32 additems;    // item delimiters missing before the target item
    SInt32 delcount;    // delimiters following the range (see the chunk code)
};

enum : UInt16 {
    objnone = 0, objitem = 1, objmenu = 2, objpart = 3, objcard = 4, objback = 5, objwind = 6,
    objproj = 8, objshare = 9, objapp = 10, objiota = 11,
};

SInt16 readobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref);
SInt16 scanobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref);
void writeobj(objread* ref);
void safewriteobj(objread* ref, UInt32 windstamp, UInt32 cardstamp, SInt32 cardpos);
SInt16 sourceobject(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
