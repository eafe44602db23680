// Renderers of graphics: rectangle, roundRect, oval, line, polygon and arc
// graphics share one scheme (fill, picture, frame, grey outline); text
// graphics draw their text inside their frame; bitmaps copy their pixels.
// Each draws one part into the current port as the composition leaves it
// (pen normal, black on white), given the outline mode and the port's depth.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

void LowDrawRectGrc(spot* part, SInt16 mode);
void LowDrawRoundRectGrc(spot* part, SInt16 mode);
void LowDrawLineGrc(spot* part, SInt16 mode);
void LowDrawOvalGrc(spot* part, SInt16 mode, SInt16 depth);
void LowDrawPolygonGrc(spot* part, SInt16 mode, SInt16 depth);
void LowDrawArcGrc(spot* part, SInt16 mode, SInt16 depth);
void LowDrawTextGrc(spot* part, SInt16 mode, SInt16 depth);
// A bitmap graphic; 0 or the status of the world that could not be made.
[[nodiscard]] OSErr LowDrawPaintGrc(spot* part);

// Pen set-up for an object's fill and frame.
void fillsetup(const spot& part, SInt16 depth);
void framesetup(const spot& part, SInt16 depth);
// Whether part index of the list is the bitmap being painted: the part the
// paint session names that still holds the session's pixels (a part list
// changed under the session names another part there, which is drawn as it
// is, and no frame is drawn until the session finds its bitmap again).
bool ispaintedpart(Handle list, Size index);
// The bitmap being painted, in a grey frame.
void drawbmap();
