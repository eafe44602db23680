// Field activation and the live text records of fields: the open field, and
// the styled-text records kept in step with the parts they belong to.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "textengine/werec.h"

struct objread;

// Puts away what is open in a card: the open field's text record
// (putdownfieldutil) and all the tool modes (putdownmodes: 0 or an error).
void putdownfieldutil();
SInt16 putdownmodes();
// True when the reference names a styled field (not acting as a list) on a
// card of an open window, and the field has a live text record.
bool readhaswerec(const objread* ref);
// Packs a text field's live record back into the part; with dispose set the
// record is freed and the part's reference cleared.
void putdownspotwerec(spot* part, int dispose);
// The same for every field of the list.
void putdownwerecs(Handle partlist, int dispose);
// Closes the open field: 0, or an error.
SInt16 putdownfield();
// Opens the field of the list in the window for editing, sending
// "openField": the status of the handler.
SInt16 putupfield(WindowRef window, Handle list, SInt16 index);
// 1 when the reference names the field open for editing.
int readisfield(const objread* ref);
// The live styled-text record of a styled field (style 300 or 301 not acting
// as a list) that the reference names; null otherwise.
WEReference getreadwerec(const objread* ref);
