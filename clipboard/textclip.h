// The text forms of cut, copy, paste and clear: in the text graphic being
// edited, else the open field, else the message box when it is shown.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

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
[[nodiscard]] SInt16 pasteintofield(SInt16* done);
// The byte size of the flavor on the current system clipboard; 0 when absent.
Size ScrapHasFlavor(UInt32 type);

// The places text is edited in: the text graphic being edited and the open
// field (null when none), the message box when it is shown, and whether a
// record or the shown message box has a non-empty selection.
WEReference graphicrecord();
WEReference fieldrecord();
bool messageboxshown();
bool selected(WEReference we);
bool messageselected();
