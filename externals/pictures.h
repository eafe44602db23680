// Pictures read from files for graphics and image wells: picture files and
// the image formats of the graphics importers.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

// Looks for the named file in the folder (volume and folder ID) and reads the
// picture data after the 512-byte header of a 'PICT' file into a new handle:
// 0 and the picture; 123 when the file is not a picture file; another code
// when it is missing or cannot be read.
SInt16 getpicture(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16 resflag, void* unused, SInt32 zero,
                  PicHandle* out);
// Imports the image file at the path with the graphics importers: 0 and a new
// picture holding the image; nonzero on failure.
SInt16 importimage(Handle path, PicHandle* out);
// getpicture of a path text, split into volume, folder and name; the codes of
// getpicture, or the path's own error.
SInt16 getpicturepath(Handle path, PicHandle* out);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): importing an image by a short path.
void importimageshort();
