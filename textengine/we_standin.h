// Stand-in: the styled text engine's record operations replace this header and its .cpp.
// Only the calls that putting, chunks and text search make on the open field.
#pragma once

#include "platform/mactypes.h"
#include "textengine/werec.h"

Handle WEGetText(WEReference we);
void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we);
void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we);
// action -1 tests, 0 clears, 1 sets; answers the previous state.
SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we);
OSErr WEDelete(WEReference we);
void WEUpdate(Handle updateRgn, WEReference we);
SInt32 WECountLines(WEReference we);
// Start of the line and start of the next one.
void WEGetLineRange(SInt32 index, SInt32* start, SInt32* end, WEReference we);
// Sets the indent level of a line; answers its previous level.
SInt16 _WESetLineIndentLevel(SInt32 index, SInt16 level, WEReference we);
// Invalidates the record's view region in its window so that it is redrawn.
void _WEInvalidateView(WEReference we);
// Makes a record active (selection drawn active) or inactive.
void WEActivate(WEReference we);
void WEDeactivate(WEReference we);
