// The visual forms of "play": movies, films, picture sequences and the poof
// animation. Each takes the statement from its own word (the atom after
// "play"); 0 with the result or "it" set, or a script error.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

SInt16 playmovie(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 playfilm(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 playpics(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 playpoof(hier* path, atom* atoms, const UInt8* text, Handle vars);

// "close movie", "close sound", "close film" and "close pics": the statement
// from its command word.
SInt16 closemovieforms(hier* path, atom* atoms, const UInt8* text, Handle vars);
// "close sound", "close film" and "close pics" from their word.
SInt16 closeanimation(hier* path, atom* atoms, const UInt8* text, Handle vars);
// "record sound" and "record pics": the statement from "record".
SInt16 recordother(hier* path, atom* atoms, const UInt8* text, Handle vars);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-ins): the movie callback and the panorama callbacks.
void PmovieRTmoovcallback();
void interceptqtvr();
void enteringnode();
void leavingnode();
void mouseoverhotspot();
