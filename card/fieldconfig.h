// Field configuration: a field's text record set up from the part (wrapping,
// scrolling, margins, objects) and the field's stored scroll.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "textengine/werec.h"

// Configures a field's record before its text is loaded.
void weconfigure(bool dontwrap, bool scrolling, bool objects, bool readonly, bool monostyle,
                 WEReference we);
// Stores the field's margins in its record.
void SetFieldMargins(const spot* part, WEReference we);
// The four text margins {top, left, bottom, right}.
void fldmargins(const spot* part, Rect* margins);
void SetScrollBarFlag(WEReference we, bool flag);
// Marks the record as one whose lines break only at returns.
void SetDontWrapFlag(WEReference we, bool flag);
// Sets the record's allow-objects flag and its text property ('ZIZI', 'ftyp')
// to 2 (objects allowed) or 1.
void SetAllowObjectsFlag(WEReference we, bool flag);
void WEInstallScrollCallbackHook(WEReference we);
// The field's vertical scroll (the stored word at +72); 0 for other parts.
SInt32 getfieldscroll(const spot* part);
void setfieldscroll(spot* part, SInt32 scroll);
