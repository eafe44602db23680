// Card composition: draws a whole card (background parts, card parts, the
// open field, the bitmap being painted and the text graphic being edited),
// any part list, or one part into the current port, picking each part's
// renderer by style; and the drawing procedures the program registers in
// its callback table.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// Outline modes: a part with neither fill nor frame is outlined in grey when
// the mode names its class.
enum : SInt16 {
    outlinegraphics = 0,
    outlinebuttons = 1,
    outlinefields = 2,
    outlinenone = 3,
    outlineall = 4,
};
// The outline mode of background or card parts under a tool.
SInt16 outlinemode(SInt16 tool, bool editback, bool backgroundparts);
// Whether the outline mode names the class (0 graphic, 1 button, 2 field).
bool outlines(SInt16 mode, UInt16 cls);

// Composes the current card of the current window into the current port.
// With settheme the window's theme background is applied first.
void backspot(SInt16 settheme);
// Draws every part of the list in order into the current port.
void drawspot(Handle list);
// Draws one part unless it misses the clip region (or the capture rectangle).
void lowdrawspots(SInt16 mode, Handle list, SInt16 index, RgnHandle clip, SInt16 savetheme);
// Draws one part into a capture or a recorded picture: straight, and where
// the platform draws on its own, composited from a world of its own through
// a mask of what is not background.
void capturespot(SInt16 mode, Handle list, SInt16 index, RgnHandle clip);
// Draws the text graphic being edited.
void drawgraph();
// While set, text is never dimmed (field printing).
void setPrintingAFieldFlag(SInt16 flag);

// The strip of a card window beyond a background smaller than its card area
// (interior): grey dots with an edge line along the background in the
// caller's colour (the card's own drawing draws it black, a visual effect
// grey).
void drawbeyondcard(const Rect* interior, SInt16 backwidth, SInt16 backheight, const RGBColor& edgecolour);

// Drawing procedures of the callback table.
Boolean PdrawRTmatchproc(RGBColor* rgb, SInt32* position);
void PdrawRTfakeback(GrafVerb verb, const Rect* r);
Boolean bwmatchproc(RGBColor* rgb, SInt32* position);
void PdrawRTsanitycheckedrectproc(GrafVerb verb, const Rect* r);
void PdrawRTdonteraserectproc(GrafVerb verb, const Rect* r);
void PdrawRTdonterasergnproc(GrafVerb verb, RgnHandle rgn);
