// Embedded objects of styled text: what the player reads of them.
#pragma once

#include "platform/mactypes.h"
#include "textengine/werec.h"

// The number of objects embedded in the record's text.
SInt32 WECountObjects(WEReference we);
// The kind tag and data of embedded object index (0-based, text order);
// an error when there is none.
OSErr WEGetObjectAt(SInt32 index, UInt32* kind, Handle* data, WEReference we);
// The link kind of a field object's iota record ('TLnk', 'ILnk', 'ALnk',
// from its alternate data 301), 0 for an object that is no link.
UInt32 GetLinkType(Handle iota);
// A text link's object takes the size of its display text in the style:
// the style's line height, the text's width with the style's face plus
// underline, and a baseline of ascent less line height. Other objects are
// left as they are.
void weremeasurelink(const WEStyle& style, WEReference we);
