// The find command's test of one field's text (over stringinstring of
// script/textsearch.h).
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <string>
#include <vector>

// The search text against one field's text, in the find mode (0 normal,
// tkchars, tkword, tkwhole, tkstringword): in the string and whole modes the
// whole text once; otherwise each of its words (cut at spaces; a word longer
// than 255 characters is searched as its first 255) must occur somewhere,
// and the range is that of the first. False for a search text without words.
bool fieldmatches(const UInt8* text, SInt32 length, const UInt8* search, SInt32 searchlength, SInt16 mode,
                  SInt32* begin, SInt32* end);

// The texts every match of the search text needs somewhere in a field's
// text, in the mode as fieldmatches takes it: its words (the whole text in
// the string and whole modes), folded as the match folds letters. Empty
// when no text is needed (a search without words, which matches nothing,
// is answered by fieldmatches itself).
std::vector<std::string> neededtexts(const UInt8* search, SInt32 searchlength, SInt16 mode);
// Whether bytes hold every needed text (letters folded): false means that no
// field whose text lies among the bytes can match. The bytes may be anything
// that holds the texts verbatim, such as a card's stored record.
bool mayholdall(const UInt8* bytes, std::size_t length, const std::vector<std::string>& needed);

// The highlight hook of the callback table (slot 34): the rectangle of a
// found match being highlighted is added to the find state's frame (interp().find.rect).
void PfindRTmyhook(const Rect* rect);
