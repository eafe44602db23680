// Stand-in: the variable tables of foundation/variables.h replace this header and its .cpp.
// Only what the chunk, putting and command code call: a table is a handle of
// entries in creation order, names found by key and then by folded text.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

#include <cstdint>

struct atom;

struct varentry {
    SInt16 type;        // -1 owned by this table, -2 shared with the global table
    std::uint32_t key;  // name key
    Handle name;        // the name's characters
    Handle value;       // holds the variable's own fred (kind 6, linked to this handle)
};
static_assert(sizeof(varentry) == 16);

SInt16 badname(ConstStr255Param name);
SInt16 lowcreate(ConstStr255Param name, varentry* out);
SInt16 addvars(Handle table, const varentry* entry);
SInt16 findvars(atom* token, Handle text, Handle table, varentry* out);
SInt16 fastfindvars(atom* token, Handle text, Handle table, fred* out);
SInt16 createvars(atom* token, Handle text, Handle table, varentry* out);
SInt16 getitvars(Handle table, varentry* out);
void dumpvars(Handle table);
