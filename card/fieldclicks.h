// Browse clicks in fields: list fields, the scroll bar of a field that is not
// open, opening a field for editing, and the click texts of locked fields.
#pragma once

#include "platform/mactypes.h"

// The browse click on a field part (class 2) of the list: a status, or
// fieldtrack when the field is to be tracked as any other part (a locked
// field, after its click texts were made).
enum : SInt16 { fieldtrack = -993 };
SInt16 fieldclick(Handle parts, SInt16 n, Point where, SInt16 sender);
// Empties clickText, clickLine and clickChunk and clears the clicked object.
void clearclicks();
// A click in a field's text or scroll bar: the status; *textclick (when
// given) is set when the click went to the text.
SInt16 scrollclick(Handle parts, Point where, SInt16* textclick);
// The home (1), end (4), page up (11) and page down (12) keys scroll the
// open field: 1 when the key was used, 0 otherwise.
SInt16 handlenavkeys(SInt16 key);
