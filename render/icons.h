// The icons of parts: black-and-white icons, colour icons and icon families
// found by ID in the current or shared project (icon families also among
// the system's icons).
#pragma once

#include "platform/icons.h"
#include "platform/mactypes.h"

struct starfile;

// The black-and-white icon (32 rows of 4 bytes) of the ID from the current
// or shared project: 1 found; 0 with the bytes cleared.
int geticon(UInt32 id, UInt8 icon[128]);
// An icon reference for the icon family of the ID: 1 when valid.
int geticns(UInt32 id, IconRef* icon);
// An icon reference for the icon family data: 1 when valid.
int iconfamilyref(Handle family, IconRef* icon);
// The largest icon size of the family (32 without one).
SInt16 iconfamilysize(IconRef icon);
// The same lookups in one project: 1 found, 0 not. A black-and-white icon
// shorter than 128 bytes is not found; an icon family's data is a copy the
// caller disposes of; a colour icon is a new icon (DisposeCIcon).
int lowicon(starfile* project, UInt32 id, UInt8 icon[128]);
int lowicns(starfile* project, UInt32 id, Handle* out);
int lowcicon(starfile* project, UInt32 id, CIconHandle* out);
// The colour icon of the ID from the current or shared project: 1 found.
int getcicon(UInt32 id, CIconHandle* out);
// A colour icon from a flattened 'cicn' in native byte order (at most 14000
// bytes): 1, or 0 with no icon when its mask, one-bit rows, colour table or
// pixels do not lie inside the data.
int handtocicon(Handle flat, CIconHandle* out);
