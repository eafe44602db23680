// Image bytes of a known format turned into a picture.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

// A new picture of the image in the handle, read by the graphics importer of
// the four-character type ('JPEG', 'PNGf' ...): 0; 182 when no importer
// knows the type, 190 when it cannot read the data, 37 for memory.
[[nodiscard]] SInt16 importimagedata(Handle data, OSType type, PicHandle* picture);
