// Text graphics: the graphic whose text is being edited.
#pragma once

#include "platform/mactypes.h"

// Puts away the edited graphic text.
void putdowngraph();
// Opens the text graphic at the index of the list for editing (the open
// field closed first); nothing when one is open already.
void putupgraph(Handle parts, SInt16 index);
// Lays the open text graphic's lines out again, refits its height to its
// text and redraws it.
void calgraphrect();
// Refits the open text graphic's height to its lines as they are laid out;
// redrawn when the height changed.
void fitgraphrect();
// Types a key into the text graphic being edited and refits it.
void graphkey(SInt16 character);
// The draw text tool: a new text graphic where the mouse went down; 0 when
// made (the last entry of the list), -993 when not, else an error.
[[nodiscard]] SInt16 createdrawtext(Handle parts, Point where);
