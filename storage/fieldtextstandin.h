// Field text storage calls used by copying and by field-object lookup before that module exists.
#pragma once

#include "storage/records.h"
#include "textengine/werec.h"

// Stand-in: field text storage replaces this. Packs a field's live text
// record into the part's contents and flavors; no live records exist yet.
void wenewpacktext(spot* part, WEReference record);
// Stand-in: field text storage replaces this. A new text record filled from
// the part's stored text; null when it cannot be made (no text engine yet).
WEReference createwerec(const spot* part, const LongRect* destination, const LongRect* view);

// Stand-in: field text storage replaces these. The texts of a background's
// fields for one card ({u32 field ID, u32 length, packed text} per field of
// the part list): getbacktext gathers them from the fields' contents into the
// handle, putbacktext gives every field its text from it (a field without an
// entry gets an empty text in the default style). The extras (per-card field
// flavors and button states) are not kept yet.
void getbacktext(Handle backspots, Handle backtext);
void putbacktext(Handle backspots, Handle backtext);
SInt16 getbacktextextras(Handle backspots, Handle* cardalts);
void putbacktextextras(Handle backspots, Handle cardalts);
// Stand-in: field text storage replaces this. Whether a live text record's
// text changed since it was loaded or packed; no live records exist yet.
bool GetWERecDirtyFlag(WEReference we);
