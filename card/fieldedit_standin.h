// Stand-in: the card display's field editing replaces this header and its .cpp.
// What storage, putting and chunks call on field text records before the
// card display exists: no field is ever open for editing and no field keeps
// a live record between statements.
#pragma once

#include "card/fieldgeom_standin.h"
#include "card/fieldrecords_standin.h"
#include "platform/mactypes.h"
#include "storage/records.h"
#include "textengine/we.h"

struct objread;

// Inserts the text at the record's selection (also in a read-only record).
void weinsert(const void* text, SInt32 length, WEReference we);
// Configures a field's record before its text is loaded.
void weconfigure(bool dontwrap, bool scrolling, bool objects, bool readonly, bool monostyle, WEReference we);
// Stores the field's margins in its record.
void SetFieldMargins(const spot* part, WEReference we);
// The field's destination and view rectangles (fieldgeom_standin.h) as the
// text engine's 32-bit rectangles.
void longdestview(const spot* part, LongRect* dest, LongRect* view);
void SetScrollBarFlag(WEReference we, bool flag);
// Sets the record's allow-objects flag and its text property ('ZIZI', 'ftyp')
// to 2 (objects allowed) or 1.
void SetAllowObjectsFlag(WEReference we, bool flag);
void WEInstallScrollCallbackHook(WEReference we);
// The field's vertical scroll (the stored word at +72); 0 for other parts.
SInt32 getfieldscroll(const spot* part);
void setfieldscroll(spot* part, SInt32 scroll);

// True when the reference names a styled field (not acting as a list) on a
// card of an open window, and the field has a live text record.
bool readhaswerec(const objread* ref);
// Packs a text field's live record back into the part; with dispose set the
// record is freed and the part's reference cleared.
void putdownspotwerec(spot* part, int dispose);
// The same for every field of the list.
void putdownwerecs(Handle partlist, int dispose);
// Closes the open field: 0, none is open.
SInt16 putdownfield();
// Recomputes and redraws a field's scroll bar after its text changed; there
// are no scroll bars yet.
void recalcfldscroll(Handle partlist, SInt16 index, WEReference we);
