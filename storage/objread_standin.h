// Stand-in: the object-reference parser of the object model replaces this header and its .cpp.
// It holds the resolved reference record with the container fields that the
// chunk resolver fills and the putting code reads; no reference resolves yet.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "shell/menuline.h"
#include "shell/windloc.h"

struct atom;
struct hier;

// Kinds of object a reference names (objread.kind).
enum : UInt16 {
    objnone = 0,
    objmenuitem = 1,
    objmenu = 2,
    objpart = 3,
    objcard = 4,
    objbackground = 5,
    objwindow = 6,
    objproject = 8,
    objsharedscript = 9,
    objapplication = 10,
    objfieldobject = 11,
};

// Kinds of container (objread.contkind).
enum : SInt16 {
    contfield = 0,
    contvariable = 1,
    contmessage = 2,
    contselection = 3,
};

struct objread {
    UInt16 kind;
    menuline menu;
    SInt16 itemidx;     // menu item, or field object, index
    UInt16 found;       // menu found in the menu bar, or field object found
    windloc loc;        // the card the reference reaches
    SInt16 partidx;     // 0-based index in the part list
    UInt32 partowner;   // record id of the card or background owning the part list
    Handle partlist;
    // The container: filled by destination and read by pututil.
    SInt16 contkind;    // contfield, contvariable, contmessage, contselection
    UInt16 chunk;       // 1 when a chunk of the container is meant
    UInt32 contstart;   // byte range of the target in the container's text
    UInt32 contend;
    fred contvalue;     // working copy of the variable, or the borrowed text
    SInt32 addlines;    // line delimiters to put in front of the value
    SInt32 additems;    // item delimiters to put in front of the value
    SInt32 delimcount;  // delimiters that belong to the chunk: < 0 before it, > 0 after it
};

// Parses and resolves an object reference; count = tokens used.
SInt16 readobj(hier* path, atom* tokens, Handle text, Handle vars, UInt32* count, objread* r);
// Gives back what a resolved reference holds.
void writeobj(objread* r);
