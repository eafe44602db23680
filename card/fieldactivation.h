// Field activation and the live text records of fields: the open field, and
// the styled-text records kept in step with the parts they belong to.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

struct objread;

// Puts away what is open in a card: the open field's text record
// (putdownfieldutil: no message; a changed text is packed into the part,
// whose record stays cached) and all the tool modes (putdownmodes: 0 or an
// error).
void putdownfieldutil();
[[nodiscard]] SInt16 putdownmodes();
// True when the reference names a text field (style 300 or 301) on the card
// its window shows now, and the field has a cached text record.
bool readhaswerec(const objread* ref);
// Packs a text field's live record back into the part when it changed; with
// dispose set the record is freed and the part's reference cleared. When it
// is the open field's record the field is closed first: that status, else 0.
[[nodiscard]] SInt16 putdownspotwerec(spot* part, int dispose);
// The same for every field of the list.
void putdownwerecs(Handle partlist, int dispose);
// Closes the open field, sending "closeField" when its text changed since
// it was opened (the card marked changed), else "leaveField": 0 when none
// is open, else the handler's status.
[[nodiscard]] SInt16 putdownfield();
// Opens the field of the list in the window for editing, sending
// "openField": the status of the handler (0 and nothing done when a field
// is open already). A handler that closed the field again without changing
// the parts gets it reopened.
[[nodiscard]] SInt16 putupfield(WindowRef window, Handle list, SInt16 index);
// Opens it without the message: the record made current and active, the
// field redrawn.
void putupfieldutil(WindowRef window, Handle list, SInt16 index);
// Makes the part's text record the current one (mainglobals.fieldwe): its
// cached record, else one built from its stored text. The caller writes the
// part back.
void loadfieldrecord(spot* part);
// Marks a text record changed; the open field's (unless locked) also sets
// mainglobals.fieldchanged.
void setfieldel(WEReference we, SInt32 changed);
// The part's allowTabs flag.
bool fldusestabs(const spot* part);
// 1 when the reference names the field open for editing, the bitmap being
// painted or the graphic whose text is being edited.
int readisfield(const objread* ref);
int readisbmap(const objread* ref);
int readisgraph(const objread* ref);
// The live styled-text record of a styled field (style 300 or 301 not acting
// as a list) that the reference names; null otherwise.
WEReference getreadwerec(const objread* ref);
// The record a field's text lives in now: the open field's when the
// reference names it, else its own live record (getreadwerec).
WEReference liverecord(const objread* ref);
