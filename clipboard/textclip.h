// The text forms of cut, copy, paste and clear: in the text graphic being
// edited, else the open field, else the message box when it is shown.
#pragma once

#include "platform/mactypes.h"

// 1 when they acted on a selection, else 0.
SInt16 textcut();
SInt16 textcopy();
SInt16 textclear();
// Pastes the system clipboard's text; done becomes 1 when text was pasted.
// styles 0 pastes the text in the field's current style.
SInt16 textpaste(SInt16* done, SInt16 styles);
// Pastes what the styled-text engine can take of the clipboard (text or an
// embedded object's flavor) into the open styled field: done becomes 1 when
// it did; the answer is the result of the messages the paste sent.
SInt16 pasteintofield(SInt16* done);
// The byte size of the flavor on the current system clipboard; 0 when absent.
Size ScrapHasFlavor(UInt32 type);
