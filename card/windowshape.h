// Custom-shaped card windows ("customWindow", "customPalette" and
// "customDialog"): their shape, drag area and close box come from named
// graphics of the window's background.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// The window definition procedure of the custom styles: hit tests (1), the
// features (7) and the regions (8) of the window.
long widget(short variant, WindowRef window, short message, long param);

// Builds into region the shapes of the graphics of the part list that play
// the named role ("structureRgn": every structure shape less the knockouts
// that follow it), in the local coordinates of the window's port. nested: the
// list is a group's, whose unnamed members take the searched role.
void CookRegions(ConstStr255Param name, Handle partlist, WindowRef window, RgnHandle region, bool nested,
                 SInt16 regioncode);
// The hit code of the first graphic of the window's background with that
// name that the global point falls on; 0 for none.
int PtInGrc(Point point, WindowRef window, ConstStr255Param name);
// Inverts on screen the shape of every graphic of the list with that name.
void lowtoggle(Handle partlist, WindowRef window, ConstStr255Param name);
