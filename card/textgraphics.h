// Text graphics: the graphic whose text is being edited.
#pragma once

#include "platform/mactypes.h"

// Puts away the edited graphic text.
void putdowngraph();
// Types a key into the text graphic being edited and refits it.
void graphkey(SInt16 character);
// The draw text tool: a new text graphic where the mouse went down; 0 when
// made (the last entry of the list), -993 when not, else an error.
SInt16 createdrawtext(Handle parts, Point where);
