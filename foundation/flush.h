// Screen flushing, the screen lock, themed erasing of textured windows, and
// a few rectangle and port helpers.
//
// Card windows draw into buffered ports whose buffers the system shows when
// they are flushed. EconomyFlush flushes a window at most 30 times a second
// and otherwise leaves the flush to the main loop (mainglobals.flushpending).
// Each window keeps the up-time of its last flush as its property 'ZIZI'
// 'FTIM' (8 bytes).
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/windloc.h"

// Flushes the port's window now, or leaves a flush pending (see above).
// Ports of other windows than card windows (kinds 100 to 133), and of
// invisible ones, are left alone.
void EconomyFlush(CGrafPtr port, RgnHandle region);
// Flushes the dirty buffered ports of the open windows when a flush is
// pending and a tick has passed since the last one.
void checkflush(UInt32 now);
// The screen lock: a nesting count (mainglobals.lockdepth). lockscreen
// answers the new depth; unlockscreen answers 1 when the screen is unlocked
// afterwards.
SInt32 lockscreen();
SInt16 unlockscreen();

// True when the window has the textured (metal) look; false for no window.
bool IsMetalWindow(WindowRef window);
// Draws the textured theme over the rectangle of the current port, clipped
// to the region when one is given (and always to the port's clip), active or
// inactive.
void drawmetal(const Rect* rect, RgnHandle region, bool active);
// True for a valid window whose port is valid.
bool portvalid(WindowRef window);
// Draws the textured theme over the region of the window, in the current port.
void myMetalEraseRgn(RgnHandle region, WindowRef window);
// The erase bottlenecks of metal card windows: the theme for the erase verb,
// the standard procedures for the others.
void PobjRTmetaleraserectproc(GrafVerb verb, const Rect* rect);
void PobjRTmetalerasergnproc(GrafVerb verb, RgnHandle region);
// Takes the sheet of a window down when it shows one.
void GetRidOfThatSheetNow(windloc* location);

// Shows or hides the pen of the port until its visibility is the level;
// answers the visibility.
SInt16 SetPortPenVisibility(CGrafPtr port, SInt16 level);
// True when left > right or top > bottom.
Boolean BogusRect(const Rect* rect);
// True when every corner of inner lies in outer (right and bottom edges are
// outside, so a rectangle is not inside itself).
Boolean rectinrect(const Rect* inner, const Rect* outer);
// The point with v turned bottom-up within the rectangle's height.
Point InvertQDPoint(Point point, const Rect* rect);
// Nothing in this player.
void drawdgrow();
