// Pictures of the project's resources, beside the picture files of pictures.h.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

// Copies the 'PICT' resource of the name, or of the number when the text is
// an integer, into a new picture with its frame moved to 0,0: nonzero on
// success, 0 when there is none.
[[nodiscard]] SInt16 lowpict(ConstStr255Param nameornumber, PicHandle* picture);
