// Stand-in: the script-value and text routines over atoms (atom texts, quoted literals, tokenizing a value) replace this file.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

// The token's text: the atom's cached string, else up to 255 characters of
// the script text at its offset.
void atomtostring(const atom* a, const UInt8* text, StringPtr out);
SInt16 atomtofred(const atom* a, const UInt8* text, fred* f);
// New owned texts (format 4): the token's text; a quoted literal without
// its quotes (58 when the closing quote is missing).
SInt16 atomtonewfred(const atom* a, const UInt8* text, fred* f);
SInt16 quotetonewfred(const atom* a, const UInt8* text, fred* f);
// Appends a return and a NUL to the handle and tokenizes it into a new atom
// handle (room for 32 atoms to start).
SInt16 tokenize(Handle text, Handle* atoms);
// The value's text copied into a stop handle and tokenized into a new atom
// handle; the copy is freed.
SInt16 tokenizefred(fred* f, Handle* atoms);
