// Directory entries: the books of a project's window, menu and resource
// indexes, and the words of a window's cards.
//
// An index record (lib) lists its racks, {u16 books, u32 rack record id}
// each; a rack record is the kind word and 16-byte books. A window record
// lists its pages the same way; a page record is the kind word and 64-byte
// words, one per card in card order. Positions count from 1 over the whole
// directory. Racks hold at most 400 books and pages 100 words once split.
//
// Every record is taken from the record cache and given back inside each
// call; a failure of the cache there is fatal (checkerr).
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

struct starfile;

// 0 when entry n exists (copied out or in), 1 when it does not.
int getbook(starfile* sf, Handle lib, SInt32 n, book* out);
int putbook(starfile* sf, Handle lib, SInt32 n, const book& in);
int getword(starfile* sf, Handle wind, SInt32 n, word* out);
int putword(starfile* sf, Handle wind, SInt32 n, const word& in);
int getcardwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id);
int getbackwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id);

// Inserts a word after card position (0 in front of all) of the window whose
// record (taken from the cache) is wind and whose record id is windid.
void sumutil(starfile* sf, Handle wind, SInt32 windid, SInt32 position, const word& entry);
// Moves the last word out of each page holding more than 100.
void bumpage(starfile* sf, Handle wind, SInt32 windid);
// The same for books in an index; the caller marks the index changed.
void addutil(starfile* sf, Handle lib, SInt32 position, const book& entry);
void bumprack(starfile* sf, Handle lib);
