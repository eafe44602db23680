// Gathering drawing into parts: the drawing bottlenecks that turn a picture into graphics, and pictures to parts.
#pragma once

#include "platform/mactypes.h"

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
void PscrapRTgrabits();
void pictospot();
