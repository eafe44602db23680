// Painting of bitmap graphics: the paint session of a card.
//
// A bitmap graphic (style 105) keeps its pixels in its contents: 8-bit colour
// indexes (rows of (width + 3) & ~3 bytes) or, stored only, 1-bit rows of
// whole 16-bit words. While a bitmap is open for painting
// (mainglobals.paintidx >= 0) the session holds ports over its pixels, a
// selection and a scratch copy, a one-bit mask world and a text world, all in
// the card coordinates of the bitmap's rectangle.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Opens the bitmap under the click, paints into the one already open, or
// drags out a new one: 0 paint, -992 a new bitmap was made and opened, -993
// nothing to paint into, else an error (37, 104, a handler's status).
[[nodiscard]] SInt16 firstbits(Handle parts, Point where);
// Opens bitmap index of the list for painting, sending "openPaint" when send
// is set; 0 or an error (37, 104).
[[nodiscard]] SInt16 putupbits(Handle parts, SInt16 index, SInt16 send);
// Ends the paint session, keeping what was painted; the status of
// "closePaint" (0 when nothing was open). The session is over before the
// message goes, so a handler of it finds no bitmap open for painting.
[[nodiscard]] SInt16 putdownbmap();
// Whether the session's ports still draw into its bitmap's own pixels: the
// bitmap, found again in its list by its id (mainglobals.paintidx follows it
// when parts before it came, went or changed places), holds the pixel buffer
// the session was opened over, whole and of the same width and height.
bool paintwhole();
// The same with the bitmap at the rectangle the session works in: a session
// every tool, the idle pass and keys may go on with.
bool paintintact();
// Ends a paint session whose bitmap a script changed since it was opened
// (moved, resized, deleted, or its list taken away), as putdownbmap does:
// what is pending goes into the pixels only while they are whole, and
// "closePaint" goes to the bitmap while it is there. Its status; 0 when the
// session is intact or none is open.
[[nodiscard]] SInt16 endchangedpaint();
// Converts a 1-bit bitmap record to 8-bit pixels in place; 0 or 37.
struct spot;
[[nodiscard]] SInt16 convertocolor(spot* part);
// Makes the port current and draws it into the pixel buffer (8-bit, bounds
// of the bitmap being painted), with the paint colour table.
void portup(GrafPtr port, SInt16 colour, Handle pixels);
// Erases all of an offscreen world.
void erasebwport(GWorldPtr world);
// Pen set-up of fills (fill pattern and colours) and of outlines (pen size,
// pattern and colours).
void fillcolorup();
void pencolorup();
// Pattern n of the project's pattern list (black when it has none).
Pattern paintpattern(SInt16 n);

// The idle step of the paint session: marching ants and the paint text caret.
void bmapidle();
// A key typed while a bitmap is open for painting.
void bmapkey(SInt16 character);
// The cursor of a paint tool over a point of the card.
void paintcurs(SInt16 tool, Point where);

// Paint text: draws the text into the current port (with the caret when
// caret is set) and reports the rectangles it covers; commits it into the
// bitmap and ends typing.
void lowtext(SInt16 caret, Rect* textrect, Rect* caretrect);
void killtext();

// The marching-ants pattern step k (0-7) and the next step of the session's.
Pattern antspattern(SInt16 k);
void nextants();

// Procedures handed to the platform through the callback table: the colour
// search of content masks (white 0, every other colour 1) and the comment
// procedure of pasted pictures (comment 12345 makes the paste a lasso).
Boolean PpaintRTmatchproc(RGBColor* rgb, SInt32* position);
void PpaintRTgathercom(SInt16 kind, SInt16 dataSize, Handle dataHandle);
