// The text tool and the editing of field text.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "textengine/werec.h"

// Types one character into a field's record with the current event's
// modifiers.
void wekey(SInt16 character, WEReference we);

// A mouse-down under the text tool on part n of the list: 0 or a status;
// *textclick is set when the click went into text.
SInt16 textutil(Handle parts, SInt16 n, Point where, SInt16* textclick);

// Inserts the text at the record's selection (also in a read-only record).
void weinsert(const void* text, SInt32 length, WEReference we);

// Types a key into a classic text record (the message box's): backspace,
// forward delete and the arrows always go through; any other key beeps
// instead when the text would pass 32000 characters (its length less the
// selection's, plus one).
void tekey(UInt8 c, TEHandle te);
// Pastes the clipboard's text into a classic text record, or beeps when the
// text would pass 32000 characters.
void tepaste(TEHandle te);
