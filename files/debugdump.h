// Developer aids: a line on the standard error output, and a handle's bytes
// written to a text file in the default folder.
#pragma once

#include "platform/mactypes.h"

// Writes the message literally, and a line feed when it is shorter than 255
// characters; the number of characters written.
SInt32 VLDebugMsg(ConstStr255Param message);
// The bytes as they are, in "<name>.txt" (type 'TEXT', creator 'CWIE').
[[nodiscard]] OSErr writehandtofile(Handle h, ConstStr255Param name);
// The bytes as the source text of a byte table named trantabl.
[[nodiscard]] OSErr dumphandtofile(Handle h, ConstStr255Param name);
