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
// call; a failure of the cache there is answered (a damaged leaf gives 105).
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

#include <span>
#include <vector>

struct starfile;

// 0 when entry n exists (copied out or in), 1 when it does not, else the
// record cache's error (a leaf that cannot be read).
[[nodiscard]] int getbook(starfile* sf, Handle lib, SInt32 n, book* out);
[[nodiscard]] int putbook(starfile* sf, Handle lib, SInt32 n, const book& in);
[[nodiscard]] int getword(starfile* sf, Handle wind, SInt32 n, word* out);
[[nodiscard]] int putword(starfile* sf, Handle wind, SInt32 n, const word& in);
// Words 1 to words.size() of the window in one pass, each page taken and
// given back once (so written once): 0, 1 when the window has fewer words
// (the pages before are written), or the record cache's error.
[[nodiscard]] int putwords(starfile* sf, Handle wind, std::span<const word> words);
// Every word of the window in order, in one pass, each page taken once: 0,
// 1 when a page holds fewer words than the list counts for it, or the
// record cache's error (words then holds those of the pages before).
[[nodiscard]] int getwords(starfile* sf, Handle wind, std::vector<word>* words);
[[nodiscard]] int getcardwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id);
[[nodiscard]] int getbackwordusernum(starfile* sf, Handle wind, SInt32 n, UInt32* id);

// Inserts a word after card position (0 in front of all) of the window whose
// record (taken from the cache) is wind and whose record id is windid. Each
// of these answers 0 or the first error (memory, or a leaf that cannot be
// read); on an error the directory may hold the entry or not, but stays
// well formed.
[[nodiscard]] OSErr sumutil(starfile* sf, Handle wind, SInt32 windid, SInt32 position, const word& entry);
// Moves the last word out of each page holding more than 100.
[[nodiscard]] OSErr bumpage(starfile* sf, Handle wind, SInt32 windid);
// The same for books in an index; the caller marks the index changed.
[[nodiscard]] OSErr addutil(starfile* sf, Handle lib, SInt32 position, const book& entry);
[[nodiscard]] OSErr bumprack(starfile* sf, Handle lib);
// Removes book n (from 1) from its rack: 0, 1 when there is no book n, or
// the record cache's error; the caller lowers the index's total and marks
// it changed.
[[nodiscard]] int deletebook(starfile* sf, Handle lib, SInt32 n);
// Removes word n (from 1) from its page the same way; the caller lowers the
// window's card count and marks it changed.
[[nodiscard]] int deleteword(starfile* sf, Handle wind, SInt32 n);
// Deletes the first rack (page) whose count fell below 1: its record and its
// entry in the list. 0, 1 when there is none, or the record cache's error;
// the caller marks the index (window) changed.
[[nodiscard]] int dropemptyrack(starfile* sf, Handle lib);
[[nodiscard]] int dropemptypage(starfile* sf, Handle wind);
