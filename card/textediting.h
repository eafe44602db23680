// The text tool and the editing of field text.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "state/werec.h"

// Types one character into a text record with the current event's
// modifiers; a record whose auto-scroll is off scrolls for this key alone.
// The record is marked changed, the open field not: whether the key changed
// the field (mainglobals.fieldchanged) is the caller's to say, since a key
// that only moves, such as an arrow, leaves it as it was. Nothing for a null
// record.
void wekey(SInt16 character, WEReference we);

// A mouse-down under the text tool on part n of the list (fields only): the
// open field is closed without messages and this one opened quietly, locked
// or not ("openField" is not sent); a click that went into the text sends
// "editText", and *textclick tells of it. 0 or a handler's status.
[[nodiscard]] SInt16 textutil(Handle parts, SInt16 n, Point where, SInt16* textclick);
// Closes the open field without messages, its changed text packed into the
// part in the form the part's records are kept in.
void putdowntextfieldutil();
// The same, and the record of the open field's card or background marked
// changed when its text changed; 0.
[[nodiscard]] SInt16 putdowntextfield();

// Inserts the text at the record's selection, also in a read-only record
// (which stays read-only); smart cut and paste is off for the insertion and
// on afterwards. The record is marked changed. 0, or the insertion's error
// (memFullErr: the text as it was).
[[nodiscard]] OSErr weinsert(const void* text, SInt32 length, WEReference we);
// Replaces the record's text from start to end by the text, also in a
// read-only record (which stays read-only), with smart cut and paste off; the
// new text takes the style of the text it replaces. A composition open in the
// record is confirmed first, and start..end are offsets of the text as it
// stands then. The record is marked changed. 0, or the error of the step that
// failed (memFullErr: the record's text, its styles and the selection as they
// were).
[[nodiscard]] OSErr wereplace(SInt32 start, SInt32 end, const void* text, SInt32 length, WEReference we);
// Pastes the clipboard at the selection with mainglobals.pasting set (pasted
// tabs are kept); the record is marked changed.
void wepaste(WEReference we);

// Types a key into a classic text record (the message box's): backspace,
// forward delete and the arrows always go through; any other key beeps
// instead when the text would pass 32000 characters (its length less the
// selection's, plus one).
void tekey(UInt8 c, TEHandle te);
// Pastes the clipboard's text into a classic text record, or beeps when the
// text would pass 32000 characters.
void tepaste(TEHandle te);
