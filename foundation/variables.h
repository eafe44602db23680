// Stand-in: the variables module (variable tables, lookups, "it") replaces this file.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

#include <cstdint>

#pragma pack(push, 2)
struct varentry {
    SInt16 type;   // -1 owned by this table; -2 a global, shared with the global table; 0 and up parameters
    UInt32 key;    // name key; 0 for an entry without a name
    Handle name;   // the name's characters
    Handle value;  // holds the variable's own fred (kind 6, linked to this handle)
    UInt8 reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(varentry) == 16);

SInt16 lowcreate(ConstStr255Param name, varentry* entry);
SInt16 addvars(Handle table, const varentry* entry);
SInt16 findvars(atom* token, const UInt8* text, Handle table, varentry* entry);
SInt16 fastfindvars(atom* token, const UInt8* text, Handle table, fred* out);
SInt16 createvars(atom* token, const UInt8* text, Handle table, varentry* entry);
SInt16 getitvars(Handle table, varentry* entry);
SInt16 handtoit(Handle text, Handle table);
SInt16 stringtoit(ConstStr255Param s, Handle table);
void dumpvars(Handle table);
SInt16 badname(ConstStr255Param name);
int findprop(Handle list, SInt16* index, ConstStr255Param name);
