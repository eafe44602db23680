// Chunk expressions: *word 2 of line 3 of x*, *char 5 to 9 of field 1*, *the
// last item of it*. A chunk selector is parsed into one descriptor per
// chunk kind; a text is cut down to the range the descriptors name, always in
// the order line, item, word, char; and the target of a command that writes
// (put, delete, the arithmetic commands) is resolved into an objread with the
// byte range and the delimiters to add.
//
// Offsets are byte offsets into the container's text; ranges are [start, end).
// Lines and items are split at the low byte of the line and item delimiters;
// words are runs of bytes between word and line delimiters, or a quoted run.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;
struct objread;

// Descriptor modes.
enum : SInt16 {
    chunknone = 0,   // not given: the range stays
    chunklast = 1,
    chunkmiddle = 2,
    chunkany = 3,
    chunkrange = 6,  // from..to
};

// Kinds of container a write target names (objread.contkind).
enum : SInt16 {
    contfield = 0,
    contvariable = 1,
    contmessage = 2,
    contselection = 3,
};

struct chunkdesc {
    SInt16 mode;
    SInt32 from;  // 1-based chunk numbers
    SInt32 to;
};

// Parses one chunk selector (*line 3 of*, *char 2 to 5 of*, *the last
// word of* without "the"); count = tokens used.
[[nodiscard]] SInt16 buildchunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, chunkdesc* d);
// Evaluates a whole chunk expression into a new owned text value.
[[nodiscard]] SInt16 sourcechunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The commonest chunk expressions, "line n of v" (or item, word, char) and
// chains of them naming each kind at most once ("word 2 of line n of v"),
// every n a whole number of at least 1 held by a number literal or a
// variable (as an integer or a double) and v a variable holding text: the value sourcechunk gives, cut
// from v's text where it lies, without reading the selectors as
// expressions or copying the variable's value (count: the tokens used; err
// the status of making the value). False, having done nothing, for any
// other shape.
bool variablechunk(const atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value, SInt16* err);
// Where the chunk variablechunk would cut lies in the variable's text: the
// variable's value handle, the text's bytes (valid until memory next
// changes), the range [start, end), and the line and item delimiters a write
// there adds first (as destchunk counts them). False, having done nothing,
// for any other shape.
struct chunkplace {
    Handle holder;
    const UInt8* chars;
    SInt32 start, end;
    SInt32 addlines, additems;
};
bool variablechunkplace(const atom* tokens, const UInt8* text, Handle vars, SInt32* count, chunkplace* place);

// Narrows [start, end) of the value's text by one descriptor of a kind
// (8001 line, 8002 item, 8003 word, 8004 char). The value must hold text.
void chunkset(fred* value, const chunkdesc* d, SInt16 kind, SInt32* start, SInt32* end);
// Cuts [start, end) down to chunks from..to of the kind, single-byte text.
void domestchunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind);
// The cut for the text mode of the run (double-byte or single-byte).
void chunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind);
// Number of chunks of the kind in [start, end), single-byte text.
SInt32 domestcountchar(fred* value, SInt32 start, SInt32 end, SInt16 kind);
SInt32 countchar(fred* value, SInt32 start, SInt32 end, SInt16 kind);
// The next word of the bytes: skip = offset of its first byte, advance =
// offset just past it; false (advance = length) when only delimiters remain.
bool domestoneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip);

// Resolves the target of a writing command into the objread's container
// fields. create: a missing variable is made; literal: a quoted literal
// stands for "it".
[[nodiscard]] SInt16 destination(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r,
                   SInt16 create, SInt16 literal);
// A chunk of a container as the target.
[[nodiscard]] SInt16 destchunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r,
                 SInt16 create, SInt16 literal);
// Replaces [start, end) of the text in h by the count bytes at t (doinsert).
// When the last line or item cut of these bytes ended at start, the end of
// the written text is noted for the next cut of them, so that putting into
// line i for i = 1, 2, 3 ... (or into the same line again) stays linear.
[[nodiscard]] SInt16 replacechunk(Handle h, SInt32 start, SInt32 end, const UInt8* t, SInt32 count);
// A field as the target.
[[nodiscard]] SInt16 destobject(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r);
// Makes the field part that a resolved reference names the container: the
// open field's text, or the part's stored text (its live record packed back
// first) between its run table and its tail. 11 for a reference that is not
// a part, 10 for a part that is not a field, 105 for a stored text whose
// counts do not fit it; the reference is released on every error.
[[nodiscard]] SInt16 destfieldpart(objread* r);

// True in double-byte text mode: word 1 of the settings record, read at the
// first chunk operation of the run. choosechunkmode reads it again (start-up
// and tests).
bool twobytemode();
void choosechunkmode();
