// Reading a file's content for field text import, with a content kind taken
// from the file's extension and type.
#pragma once

#include "platform/mactypes.h"

struct RTFDecodeState;

// Content that arrives in blocks, and its decoding. Content kinds: 1 PICT,
// 2 GIF, 3 JPEG, 9 text, 10 RTF, 11 RTFD, 13 HTML, 14 UTF-16 text, 15 UTF-8
// text, 17 raw, 18 Word, 19 Word XML, 20 web archive, 23 PDF, 25 none
// recognised.
struct urlrecord {
    SInt16 type = 0;
    const char* buffer = nullptr;      // the block given last
    UInt32 length = 0;                 // its length
    UInt32 total = 0;                  // the bytes given since the total was reset
    Handle output = Handle();          // RTF decoded so far, in the older field-text form
    RTFDecodeState* decoder = nullptr; // the RTF decoder's state while it runs
    Handle image = Handle();           // decoded image content (JPEG); freed by done
    Handle imagebuffer = Handle();     // its temporary buffer; freed by done
    ~urlrecord();                      // what done did not free
};

// The kind of a length-prefixed extension (without its "."; any letter case).
void url_set_type(urlrecord* record, ConstStr255Param extension);
// The next block: a length above 0 adds to the total, 0 resets it.
void url_set_buf(urlrecord* record, const char* buffer, UInt32 length);
// Starts the decoder for RTF content (other kinds need none). 0, or 37 when
// memory is short.
[[nodiscard]] SInt16 url_decompress_init(urlrecord* record);
// Decodes the block given last into the output (RTF content; other kinds
// are left as they are). 0, 37 for memory, 191 for any other failure.
[[nodiscard]] SInt16 url_decompress(urlrecord* record);
// Ends the decoder, releasing its output (take it first), and frees the
// decoded image of JPEG content. 0 or the decoder's error.
[[nodiscard]] SInt16 url_decompress_done(urlrecord* record);

// Reads the whole named file (at most 50,000,000 bytes) into a new handle and
// refines the kind: RTF 10, 'utxt' 14, an unrecognised kind becomes text 9.
// A ".txtn" document gives its Unicode text; a binary property list comes
// as its bytes (the importer rewrites it as text). 0; 186 not found, 235 no access,
// 163 an empty file (kind as given), 183 unreadable, 37 memory.
[[nodiscard]] SInt16 getextdata(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16* type, Handle* data);
