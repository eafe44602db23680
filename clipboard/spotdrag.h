// The drag of parts out of a card: the image of one part.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// The drag image of part index of the list, drawn as the card draws it
// (hidden parts too): world gets the image (null when the part is larger
// than translucentDragLimit pixels or none could be made) and region its
// rectangle in global coordinates (the caller disposes both). 0.
[[nodiscard]] OSErr MakeSpotDragImage(GWorldPtr* world, RgnHandle* region, Handle list, SInt16 index);
