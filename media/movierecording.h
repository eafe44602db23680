// Recording the card area as a movie: "open movie", "record movie" and
// "close movie" (openmovie is declared with the other open forms in
// commands/mediacommands.h).
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

struct atom;

// "record movie": adds a frame of the card; result text 4 with no recording.
[[nodiscard]] SInt16 recordmovie();
// "close movie [file]" from the word "movie": finishes the recording (139
// when it cannot be written); with none open, result text 4 when report is set.
[[nodiscard]] SInt16 closemovie(SInt16 report, atom* atoms);
// Ends the recording, writing it out when finish is set: 0 or 139.
[[nodiscard]] SInt16 lowclosemovie(SInt16 finish);
// Whether a recording is open ("play movie" is refused meanwhile).
bool movierecording();
// The card area of the current window (window coordinates).
void cardinterior(Rect* interior);
// Draws what the current card shows in the rectangle (window coordinates),
// background parts and then card parts, into the world, whose top-left
// corner stands for the rectangle's: 0, or 37 when there is no memory for it.
[[nodiscard]] SInt16 drawcardarea(GWorldPtr world, const Rect& rect);
