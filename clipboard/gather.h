// Gathering drawing into parts: the drawing bottlenecks that turn a picture into graphics, and pictures to parts.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Not built yet (stand-ins), entered in the callback table.
void PscrapRTgathertext();
void PscrapRTgatherline();
void PscrapRTgatherect();
void PscrapRTgatheround();
void PscrapRTgatheroval();
void PscrapRTgatherarc();
void PscrapRTgatherpoly();
void PscrapRTgathergn();
void PscrapRTgatherbits();
void PscrapRTgathercom();
void pictospot();

// The bits procedure that only collects a colour table: while extractclut
// plays a picture and the table it fills is empty, the table of an 8-bit
// pixel map is copied into it as 2064 bytes (a shorter table leaves
// the rest zero). Nothing is drawn.
void PscrapRTgrabits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                     RgnHandle maskRgn);
// Plays the picture in the current port with only that bits procedure, so
// that clut (the clipboard's colour table, emptied by the caller) receives
// the table of its first 8-bit image; the picture's frame is normalised first (left and top the smaller
// coordinates) and stored back.
void extractclut(PicHandle picture, Handle clut);

// A new picture of every part of the list, drawn as the card draws them
// (frame: their common bounds); null when the list has no parts or no
// offscreen world could be made.
PicHandle spotopic(Handle list);
// The depth spotopic draws at: depth halved while a row of width pixels
// would take more than 16380 bytes (32 stays 32 up to 4095 pixels).
SInt16 spotopicdepth(SInt16 depth, SInt32 width);
