// Painting of bitmap graphics: the paint session of a card.
#pragma once

#include "platform/mactypes.h"

// Ends the paint session, keeping what was painted; 0 or an error.
SInt16 putdownbmap();
// The idle step of the paint session.
void bmapidle();
// A key typed while paint text is being typed.
void bmapkey(SInt16 character);
// The cursor of a paint tool over a point of the card.
void paintcurs(SInt16 tool, Point where);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-ins): the paint colour search and comment gathering.
void PpaintRTmatchproc();
void PpaintRTgathercom();
