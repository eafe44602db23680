// The icons of parts: black-and-white icons and icon families found by ID in
// the current or shared project.
#pragma once

#include "platform/icons.h"
#include "platform/mactypes.h"

// The black-and-white icon (32 rows of 4 bytes) of the ID from the current
// or shared project: 1 found; 0 with the bytes cleared.
int geticon(UInt32 id, UInt8 icon[128]);
// An icon reference for the icon family of the ID: 1 when valid.
int geticns(UInt32 id, IconRef* icon);
// An icon reference for the icon family data: 1 when valid.
int iconfamilyref(Handle family, IconRef* icon);
// The largest icon size of the family (32 without one).
SInt16 iconfamilysize(IconRef icon);
