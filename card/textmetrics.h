// Measures of the text of a field or a text graphic, taken without changing
// it: from the field open for editing, the part's live text record, or a
// record built from the stored text for the measuring.
#pragma once

#include "platform/mactypes.h"
#include "script/objread.h"

enum class textmeasure { heightsum, widthmax };

// The height of all lines (heightsum) or the width of the widest paragraph
// laid out without wrapping, plus one (widthmax), of the part the reference
// names: 0, 133 when it is not a field or text graphic, 37 when no record
// can be made.
[[nodiscard]] SInt16 parttextmeasure(const objread* ref, textmeasure what, SInt32* result);

// The four margins between the part's rectangle and its text, in the order
// they are written (left, top, right, bottom for a field; the inset twice for
// a text graphic): 0 or 133.
[[nodiscard]] SInt16 parttextmargins(const objread* ref, SInt32 margins[4]);
