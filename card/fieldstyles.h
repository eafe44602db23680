// Text styles of a styled-text record: one property of the record's
// selection read as text, or set from a value's text; the same over a
// stretch of a part's stored text through a record made for the purpose.
// Properties are named by their tokens (textFont, textSize, textStyle,
// textAlign, textHeight, textColor, textBackgroundColor, textInk,
// underscore, strikeThrough, verticalShift). Colour numbers select an entry
// of clut (a colour table; null for the system's 8-bit table).
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

#include <string>

// The property over the record's selection.
[[nodiscard]] SInt16 werectostring(UInt16 word, WEReference we, std::string* out, Handle clut);
// Applies the value's text to the record's selection: 0 or a script error.
[[nodiscard]] SInt16 westyletorec(UInt16 word, WEReference we, Handle value, Handle clut);
// The same on a live record over start..end (clipped to its text) when
// range is set, else over its selection; the selection is put back after.
// Setting over a range first confirms a composition open in the record
// (start..end count the text as it stands then). Setting marks the record
// changed and, with relayout, lays its text out again (not for textColor)
// with redrawing held off meanwhile.
[[nodiscard]] SInt16 liverecordget(WEReference we, UInt16 word, std::string* out, Handle clut, bool range, SInt32 start, SInt32 end);
[[nodiscard]] SInt16 liverecordset(WEReference we, UInt16 word, Handle value, Handle clut, bool range, SInt32 start, SInt32 end,
                     bool relayout);
// The same over start..end (clipped to the text) of the part's stored text.
// Writing packs the changed text back into the part; a failure packs nothing.
[[nodiscard]] SInt16 fieldtextget(const spot* part, UInt16 word, std::string* out, Handle clut, SInt32 start, SInt32 end);
[[nodiscard]] SInt16 fieldtextset(spot* part, UInt16 word, Handle value, Handle clut, SInt32 start, SInt32 end);
// Setting keeps its record of a styled field for the next change of the same
// field, while the field's stored form stays what it wrote (checked at each
// use); this lets it go (when a card's fields are put away).
void forgetrestylingrecord();
// An alignment word (left, right, default, center, full) as its code -2..2: 0 or 2.
[[nodiscard]] SInt16 getalign(Handle value, SInt16* code);
// The word of an alignment code; "default" for another code.
const char* alignword(SInt16 code);
// The style bits of a text of style words separated by blanks or commas: 0,
// or 83 at the first word that is no style word (bits holds those before it).
[[nodiscard]] SInt16 textstylebits(Handle value, UInt16* bits);
// Underline styles by word and by four-character code: 0 or 2.
[[nodiscard]] SInt16 underlinecode(Handle value, UInt32* code);
const char* underlineword(UInt32 code);
