// The visual forms of "play": movies, films, picture sequences and the poof
// animation. Each takes the statement from its own word (the atom after
// "play"); 0 with the result or "it" set, or a script error.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// Whether movies play and record: false when the movie library is not there
// (the movie commands then answer that movies are not available).
bool moviesavailable();

[[nodiscard]] SInt16 playmovie(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 playfilm(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 playpics(hier* path, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 playpoof(hier* path, atom* atoms, const UInt8* text, Handle vars);

// "close movie", "close sound", "close film" and "close pics": the statement
// from its command word.
[[nodiscard]] SInt16 closemovieforms(hier* path, atom* atoms, const UInt8* text, Handle vars);
// "close sound", "close film" and "close pics" from their word.
[[nodiscard]] SInt16 closeanimation(hier* path, atom* atoms, const UInt8* text, Handle vars);
// "record sound" and "record pics": the statement from "record".
[[nodiscard]] SInt16 recordother(hier* path, atom* atoms, const UInt8* text, Handle vars);

// Procedures handed to the platform through the callback table.
// The time callback of a movie, once it has fired (run by the idle step).
void PmovieRTmoovcallback(UInt32 movie);
// The panorama procedures: each sends its message (media/qtvrmessages.h)
// and never cancels the action.
struct QTVRInterceptRecord;
[[nodiscard]] OSErr interceptqtvr(UInt32 instance, QTVRInterceptRecord* intercept, UInt32 controller, Boolean* cancel);
[[nodiscard]] OSErr enteringnode(UInt32 instance, UInt32 nodeid, UInt32 controller);
[[nodiscard]] OSErr leavingnode(UInt32 instance, UInt32 fromnode, UInt32 tonode, Boolean* cancel, UInt32 controller);
[[nodiscard]] OSErr mouseoverhotspot(UInt32 instance, UInt32 hotspot, UInt32 flags, UInt32 controller);
