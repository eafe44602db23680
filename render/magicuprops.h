// Magic user properties: the user-property names that hold the content of a
// button's native control, by the button's style.
#pragma once

#include "platform/mactypes.h"

struct objread;

// 1 when the referenced part's style reserves a name: 203, 205, 206, 210,
// 220, 221, 229 and 230; 0 for other styles and other kinds.
int readhasmagicuprops(const objread* ref);
// 1 when the name (any letter case) is the one the part's style reserves
// (group boxes, 220 and 221: "popupData" or "checkbox").
int ismagicuprop(const objread* ref, ConstStr255Param name);
// The same for the name of the part's user property at a 0-based index; 0
// beyond the list, and 0 for group boxes.
int ismagicupropidx(const objread* ref, SInt16 index);
