// Favourite flavours: the flavours (or dropped files' types) that a part, a
// card, a background or a window declares in its user properties
// "favoriteFlavors" and "favoriteHFSFlavors", so that a drop carrying one is
// handed to its script raw.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

#include <vector>

struct spot;
struct windloc;

// The list a property value gives: consecutive four-character codes, a
// remainder shorter than four characters left out. "****" matches anything.
std::vector<FourCharCode> favoritecodes(Handle value);
bool favoritematch(const std::vector<FourCharCode>& list, FourCharCode code);

// The value handle of the named user property of a part or of a window's
// card, background or window record (not a copy); null without one.
Handle partfavorites(const spot& part, ConstStr255Param name);

// Whether one of the item's flavours is listed in "favoriteFlavors" of the
// window's card (not while the background is edited), background or window.
bool itemiswindowfavorite(DragRef drag, DragItemRef item, const windloc& window);
// Whether any item of the drag is such a favourite; the scan stops, with
// the answer so far, when memory runs short.
bool dragiswindowfavorite(DragRef drag, const windloc& window);
// Whether the item is a file whose type is listed in "favoriteHFSFlavors" of
// the same records.
bool fileiswindowfavorite(DragRef drag, DragItemRef item, const windloc& window);
// Whether the drag fits the part's favourites: with "favoriteFlavors", every
// item carries a listed flavour; else with "favoriteHFSFlavors", the first
// item is a file of a listed type and every other file is too. A part with
// neither, or an empty list, takes nothing.
bool partfavoritedrag(DragRef drag, const spot& part);
