// Selection handles (5 by 5 squares drawn in exclusive-or mode, so that
// drawing them twice erases them) and the highlight of plain buttons.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

enum : UInt16 {
    notselected = 0,
    selcorners = 1,
    selvertices = 2,
    selline = 3,
    selfirstvertex = 4,
    selarcends = 5,
};
enum : SInt16 { hiliteselect = 0, hiliteunselect = 1, hiliteredraw = 2 };

void selone(Handle list, SInt16 index);
void hilitespot(Handle list, SInt16 mode, SInt16 draw);
void unhiliteall();
void drawact(Handle list);
void drawactone(Handle list, SInt16 index);
void drawhand(Handle list, SInt16 index);
void drawknob(Point pt, SInt16 grey);
void hilitespotcolor(spot* part);
