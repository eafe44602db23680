// The pixel-image routine of pictures and the rules it and the picture
// cache share. DrawPictureInfo, getcachepicture and the rest are declared in
// render/pictinfo.h and render/picturecache.h.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Draws one pixel image of the picture DrawPictureInfo is drawing, with the
// object's picture info; the port's pixel-image procedure while a picture
// that is not rendered plays. Outside a DrawPictureInfo it is StdBits.
void PpdataRTstdbitsproc(const BitMap* src, const Rect* srcrect, const Rect* dstrect, SInt16 mode, RgnHandle mask);
// The depth a picture of that width renders at: halved while a row would
// pass 16380 bytes; 0 when even that does not bring it under.
SInt16 picturedepth(SInt16 depth, SInt32 width);
// The alpha byte of an opacity (100 less the transparency), rounded.
UInt8 opacityalpha(UInt16 transparency);
