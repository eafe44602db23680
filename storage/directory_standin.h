// Stand-in: the directory entries module (books and words) replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

struct starfile;

// Book n (1-based over all racks) of an index record, word n (card n) of a
// window record, and the card and background ID numbers of card n. 0 when
// the entry exists, 1 when the list is empty or n lies beyond it.
SInt16 getbook(starfile* sf, Handle index, SInt32 n, book* out);
SInt16 getword(starfile* sf, Handle window, SInt32 n, word* out);
SInt16 getcardwordusernum(starfile* sf, Handle window, SInt32 n, UInt32* out);
SInt16 getbackwordusernum(starfile* sf, Handle window, SInt32 n, UInt32* out);
