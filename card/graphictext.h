// The text of text graphics replaced as a whole.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"
#include "storage/records.h"

struct fred;

// Replaces the graphic's text by the bytes, in the style of its first style
// run and the format of its first paragraph: 0, or 37 when the text record
// cannot be made.
[[nodiscard]] SInt16 setgraphictext(spot* part, const UInt8* bytes, SInt32 length);
// The graphic's text becomes that of the field open for editing, with its
// styles: 0 or 37.
[[nodiscard]] SInt16 graphictextfromopenfield(spot* part);
// The graphic's text becomes the record's, with its styles: 0 or 37.
[[nodiscard]] SInt16 graphictextfromrecord(spot* part, WEReference we);
// The text of the text graphic being edited, as it stands in its editing
// record (empty when none is), as a new value: 0 or 37.
[[nodiscard]] SInt16 editedgraphictext(fred* value);
