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

// Procedures handed to the platform through the callback table.
// Not built yet (stand-ins): embedded objects of the programming interface
// and the handlers of pictures, images, legacy objects and field objects.
void WEInsertObject();
void WEGetObjectAtOffset();
void WEGetSelectedObject();
void WEGetObjectOffset();
void WEGetObjectRefCon();
void WESetObjectRefCon();
void WEGetObjectProperty();
void WESetObjectProperty();
void WERemoveObjectProperty();
void WEGetObjectFrame();
void WEGetObjectBaseline();
void WESetObjectBaseline();
void WEGetObjectSize();
void WESetObjectSize();
void WESetObjectPlacement();
void WEGetObjectOwner();
void WEGetObjectType();
void WEFindNextObject();
void WEFindPreviousObject();
void WEGetObjectDataHandle();
void WESetObjectDataHandle();
void WEGetObjectByIndex();
void HandleNewPicture();
void HandleDisposePicture();
void HandleDrawPicture();
void HandleStreamPicture();
void HandleClickPicture();
void HandleNewTIFF();
void HandleDisposeTIFF();
void HandleDrawTIFF();
void HandleNewLegacyIota();
void HandleDisposeLegacyIota();
void HandleDrawLegacyIota();
void HandleStreamLegacyIota();
void HandleClickLegacyIota();
void HandleNewIota();
void HandleDisposeIota();
void HandleDrawIota();
void HandleStreamIota();
void HandleClickIota();
