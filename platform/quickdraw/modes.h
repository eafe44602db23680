// Transfer modes of drawing and copying, and the graphics modes of image
// drawing that use the source's alpha channel.
#pragma once

#include "platform/mactypes.h"

enum : SInt16 {
    srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
    notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
    patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
    notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
    blend = 32, addPin = 33, addOver = 34, subPin = 35, transparent = 36,
    addMax = 37, subOver = 38, adMin = 39, grayishTextOr = 49, hilite = 50,
    ditherCopy = 64,
    graphicsModeStraightAlpha = 256, graphicsModePreWhiteAlpha = 257, graphicsModePreBlackAlpha = 258,
    graphicsModeComposition = 259, graphicsModeStraightAlphaBlend = 260,
};
