// Reading a file's content for field text import, with a content kind taken
// from the file's extension and type.
#pragma once

#include "platform/mactypes.h"

// Content kinds: 1 PICT, 2 GIF, 3 JPEG, 9 text, 10 RTF, 11 RTFD, 13 HTML,
// 14 UTF-16 text, 15 UTF-8 text, 17 raw, 18 Word, 19 Word XML, 20 web
// archive, 23 PDF, 25 none recognised.
struct urlrecord {
    SInt16 type;
};

// The kind of a length-prefixed extension (without its "."; any letter case).
void url_set_type(urlrecord* record, ConstStr255Param extension);

// Reads the whole named file (at most 50,000,000 bytes) into a new handle and
// refines the kind: RTF 10, 'utxt' 14, an unrecognised kind becomes text 9.
// A ".txtn" document gives its Unicode text; a binary property list comes
// as its bytes (the importer rewrites it as text). 0; 186 not found, 235 no access,
// 163 an empty file (kind as given), 183 unreadable, 37 memory.
SInt16 getextdata(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16* type, Handle* data);
