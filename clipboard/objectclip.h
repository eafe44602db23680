// The object clipboard (mainglobals.clipspots and clipclut) and the object
// forms of cut, copy, paste and clear.
//
// The clipboard's parts are deep copies it owns, the copied background parts
// first, then the card parts, each in list order; they keep the selection
// state they had, so that they arrive selected when pasted. Every copy is
// also written to the system clipboard as a 'PICT'.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

struct windloc;

// Appends deep copies of the parts of source that mode chooses (0 the
// unselected, 1 the selected, 2 all) to destination, after the memory check
// for their size (its answer returned when it refuses). The live text of an
// open or cached styled field is packed into the stored part first, so that
// the copy holds what the field shows.
[[nodiscard]] SInt16 clipcopyspot(Handle source, Handle destination, SInt16 mode);
// Deletes the parts that mode chooses with everything they own, run-time
// objects included: the live text record of a styled field, the live list
// of a list field and the native control of a version-4 button. With mode 1
// on a list of the window, the cached scripts of those parts are dropped.
void clipdumpspot(Handle list, SInt16 mode, const windloc* owner);

// Empties the object clipboard (its parts and colour table).
void emptyobjectclip();

// Copies or cuts the selected parts of the window the record describes;
// done becomes 1 when the clipboard received parts. 0 or an error.
[[nodiscard]] SInt16 objectcopy(const windloc* location, SInt16* done);
[[nodiscard]] SInt16 objectcut(const windloc* location, SInt16* done);
// Deletes the selected parts without touching the clipboard.
[[nodiscard]] SInt16 objectclear(const windloc* location);
// Pastes the object clipboard into the current card (or background while it
// is edited): the pasted parts end on top and selected; done becomes 1 when
// there was something to paste.
[[nodiscard]] SInt16 objectpaste(SInt16* done);

// Sends "deleteGraphic", "deleteButton" or "deleteField" to each selected
// part of the list: the first non-zero status, -991 when a handler changed
// the layer order, else 0.
[[nodiscard]] SInt16 sendelete(WindowRef window, Handle list);

// Writes the object clipboard to the system clipboard as a picture.
void writedesk(const windloc* location);

// The colour table in force for the window's card: the background's when the
// card record's colour word is the greater (as signed), else the card's.
Handle clutinforce(const windloc* location);
