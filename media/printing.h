// Printing: the printer words without argument ("printer", "printers", the
// paper sizes and the print job's settings), their setters, and the shared
// printing objects of the run.
#pragma once

#include "commands/funzero.h"
#include "platform/mactypes.h"

struct fred;

[[nodiscard]] SInt16 zeroprinting(const zerocall& call, fred* value);

// The name of a paper size (width h, height v, in points) from the items
// "name=WxH" of a string list, matching either orientation within 0, 1, then
// 2 points; false (and an empty name) when none matches or an item does not
// read.
bool pixelstosizename(SInt16 list, Point size, Str255 name);
// Release the shared page format, print settings and session (the close
// printing command and quitting).
void MyReleasePageFormat();
void MyReleasePrintSettings();
void MyReleasePrintSession();
