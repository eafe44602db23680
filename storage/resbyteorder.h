// Byte order of project resources, print records and the styled-text
// engine's flavors.
//
// Resource data (cursors, colour icons, colour tables, sounds) is kept in the
// classic big-endian resource formats and converted to native order when it
// is handed to drawing and sound, and back when native data is stored. All
// conversions work in place and take a direction (tobig 1, tonative 0, as in
// storage/byteorder.h); counts and sizes steer them in their native value.
// None reports an error: unknown types, encodings and flavors, and data too
// short for its own counts, are left as they are (never read beyond).
#pragma once

#include "platform/mactypes.h"

// By resource type: 'CURS', 'cicn', 'clut', 'snd '; any other type is left.
void endianswapimportedxres(Handle data, ResType type, int direction);
// A cursor's hot spot (bytes 64-67).
void endianswapcurs(Handle data);
// A colour table of length bytes.
void endianswapclut(void* table, Size length, int direction);
void endianswapcicon(Handle data, int direction);
// A sound resource, format 1 or format 2 as its first word declares.
void endianswapsnd2(Handle data, int direction);
// A 120-byte print record.
void endianswapTHPrint(void* record);

// The converter of the styled-text flavors 'WEcf', 'WEpf', 'WEst', 'WEru',
// 'FISH' and 'SOUP'; currentlynative gives the direction. Always 0.
[[nodiscard]] OSStatus flipourscrapformats(OSType domain, OSType type, SInt16 id, void* data, Size size, bool currentlynative);

// Single structures.
void endianswapsndcommand(void* command);
void endianswapsoundheader(void* header);  // the first five 32-bit words
void endianswapextsoundheader(void* header);
void endianswapcmpsoundheader(void* header);
void endianswapixmap(void* pixmap);
void endianswapbitmap(void* bitmap);
void endianswapTPrInfo(void* info);
void endianswapTPrStyl(void* style);
void endianswapTPrXInfo(void* info);
void endianswapTPrJob(void* job);
// Flavors, each of size bytes.
void endianswapsoupscrap(void* data, Size size, int direction);
void endianswaptestylscrap(void* data, Size size, int direction);
void endianswapwefontable(void* data, Size size, int direction);
void endianswapwecharacterformat(void* data, Size size);
void endianswapweparagraphformat(void* data, Size size);
void endianswapwefontablentry(void* entry);
void endianswapsoup(void* header);
void endianswapwerecordheader(void* header);
void endianswapwefontableheader(void* header);
void endianswapwelistheader(void* header);
void endianswapwekeyitemheader(void* header);
void endianswapwestreamheader(void* header);
void endianswapobjectplacement(void* placement);

// Registers flipourscrapformats with the scrap for each flavor it converts
// (at start-up).
void registerflavorconverters();
