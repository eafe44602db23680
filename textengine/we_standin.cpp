// Stand-in: the styled text engine replaces this file. No record exists yet.
#include "textengine/we_standin.h"

Handle WEGetText(WEReference) { return Handle(); }
void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference) { *selStart = *selEnd = 0; }
void WESetSelection(SInt32, SInt32, WEReference) {}
SInt16 WEFeatureFlag(SInt16, SInt16, WEReference) { return 0; }
OSErr WEDelete(WEReference) { return noErr; }
void WEUpdate(Handle, WEReference) {}
SInt32 WECountLines(WEReference) { return 0; }
void WEGetLineRange(SInt32, SInt32* start, SInt32* end, WEReference) { *start = *end = 0; }
SInt16 _WESetLineIndentLevel(SInt32, SInt16, WEReference) { return 0; }
void _WEInvalidateView(WEReference) {}
void WEActivate(WEReference) {}
void WEDeactivate(WEReference) {}
