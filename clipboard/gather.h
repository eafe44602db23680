// Gathering drawing into parts: the drawing bottlenecks that turn a picture into graphics, and pictures to parts.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// The gather procedures: entered in the port while getlayer plays a picture,
// they record each drawing operation as a graphic part instead of drawing it.
// Inside a group (comments 140/141) the operations are recorded into the
// group's picture; comments 142/143, 150/151 and 160/161 gather banded bit
// images, text blocks and polygons into one part each. Drawing in pen mode 23
// is ignored. Every buffer asks the memory check first: a list or buffer that
// cannot grow makes the whole play give an empty list.
void PscrapRTgathertext(SInt16 byteCount, const void* textBuf, Point numer, Point denom);
void PscrapRTgatherline(Point newPt);
void PscrapRTgatherect(GrafVerb verb, const Rect* r);
void PscrapRTgatheround(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void PscrapRTgatheroval(GrafVerb verb, const Rect* r);
void PscrapRTgatherarc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void PscrapRTgatherpoly(GrafVerb verb, PolyHandle poly);
void PscrapRTgathergn(GrafVerb verb, RgnHandle rgn);
void PscrapRTgatherbits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                        RgnHandle maskRgn);
void PscrapRTgathercom(SInt16 kind, SInt16 dataSize, Handle dataHandle);

// A new part list made from the picture (possibly empty; null only when no
// list could be made). In colour mode the clipboard colour table
// (mainglobals.clipclut) becomes the table of the picture's first 8-bit
// image, or the standard table, and colours are gathered as its indexes.
Handle pictospot(PicHandle picture);
// Plays one picture through the gather procedures in the current port into a
// new part list (groups still hold their pictures); a picture of at most 9
// bytes gives an empty list.
Handle getlayer(PicHandle picture);
// Replaces every group part's picture by the part list gathered from it, at
// every depth.
void regroup(Handle list);
// Makes a colour table usable as a part colour table: 2064 bytes, 256
// entries whose values are their indexes, 0 white and 255 black.
void cleanclut(Handle table, SInt32 seed);

// The rules the gather procedures share.
// Transfer mode of a shape drawn with the verb in the pen mode.
SInt16 gathermode(GrafVerb verb, SInt16 penmode);
// The pattern a verb draws with in the current port (pattern: other verbs).
Pattern gatherpat(GrafVerb verb, Pattern pattern);
// An arc's angles as a part keeps them: arc 0..360, start 0..359.
void normalisearc(SInt16* start, SInt16* arc);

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
