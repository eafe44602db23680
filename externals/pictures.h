// Pictures read from files for graphics and image wells: picture files and
// the image formats of the graphics importers.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

// Reads a picture from a picture file, or with resflag from a 'PICT' resource
// of the file (by resname when it is not empty, else by resid). The file is
// looked for in the folder, then the player's folder, the default folder,
// the Pictures folder and, except in a standalone player, as a full path.
// The picture's frame comes back with top and left the smaller of each
// pair. 0 and the picture; 123 no picture file (or nothing after its
// 512-byte header), 130 no such resource, 183 unreadable, 37 memory.
[[nodiscard]] SInt16 getpicture(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16 resflag, ConstStr255Param resname,
                  SInt16 resid, PicHandle* out);
// Imports an image file through the graphics importers. A text that is a
// path names the file; a plain name is looked for in the current project's
// folder, then as a full path (the player's folder in a standalone player),
// the default folder and the Pictures folder. A 'PICT' file is read as it
// is. 0 and a new picture; 183 not found, 182 no importer, 190 the importer
// cannot read it, 123 an empty picture file, 37 memory.
[[nodiscard]] SInt16 lowimportimage(Handle name, PicHandle* out);
[[nodiscard]] SInt16 importimage(Handle path, PicHandle* out);
[[nodiscard]] SInt16 importimageshort(ConstStr255Param name, PicHandle* out);
// getpicture of a path text, split into volume, folder and name; the codes of
// getpicture, or the path's own error.
[[nodiscard]] SInt16 getpicturepath(Handle path, PicHandle* out);

// The extension of a name: what follows its last "."; empty without one, for
// a text ending in ".", and (typefromurlh only) when the only "." is the
// text's first character.
void typefromurlh(Handle text, StringPtr extension);
void typefromurl(ConstStr255Param text, StringPtr extension);

// The first occurrence of the byte among the first n bytes, or null.
const UInt8* strnchr(const UInt8* buffer, UInt8 byte, SInt32 n);
// Replaces every occurrence of byte by replacement within n bytes.
void myreplacechar(UInt8* buffer, SInt32 n, UInt8 byte, UInt8 replacement);
// The centre of the rectangle, halves rounded down.
void rectoloc(const Rect* r, Point* out);
