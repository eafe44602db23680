// Document conversions of the text services: Word and PDF documents turned
// into RTF in place.
#pragma once

#include "platform/mactypes.h"

// True when the handle now holds RTF; false leaves it as it was.
Boolean convertwordtortf(Handle data);
Boolean convertpdftortf(Handle data);

// Documents turned into a temporary RTFD package in the player's private
// temporary folder: the handle's document bytes (or, for a web archive file,
// its HFS path) are replaced by the package's UTF-8 POSIX path. 0 on
// success; otherwise the handle is left as it was.
OSErr converthtmltortfd(Handle data);
OSErr convertwordtortfd(Handle data);
OSErr convertwordxmltortfd(Handle data);
OSErr convertwebarchivedatatortfd(Handle data);
OSErr convertwebarchivetortfd(Handle path);

// Shows the system's animation effect (10: the poof) centred at a point of
// the screen whose vertical axis runs up from the main screen's bottom
// (horizontal in the high 16 bits, vertical in the low) at a size (width
// high, height low): 0.
OSErr showanimationeffect(SInt32 effect, SInt32 point, SInt32 size);
