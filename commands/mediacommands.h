// The media commands that other command families hand over to.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#include <string>

struct atom;
struct hier;

// One expression at the atoms as text (trailing NULs dropped) or as a whole
// number; *used is set to the atoms it took.
SInt16 exprtext(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, std::string* out);
SInt16 exprlong(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, SInt32* out);

// "close file", "close movie", "close sound", "close film", "close pics" and
// "close print job" (a batch print job open): the statement from its command
// word; 0 or an error.
SInt16 closemedia(hier* path, atom* atoms, const UInt8* text, Handle vars);
// Shows (1) or hides (0) the controllers of the open movies.
void showhidecontrollers(SInt16 show);
// "start listening" and "stop listening": the statement from its command word.
SInt16 comlisten(hier* path, atom* atoms, const UInt8* text, Handle vars);

// The forms of "open" that the media layer takes: "open film", "open movie",
// "open sound", "open file" and "open pics", each from the atom after
// "open"; 0 or an error.
SInt16 openfilm(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 openmovie(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 opensound(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 openfilex(hier* path, atom* atoms, const UInt8* text, Handle vars);
SInt16 openpics(hier* path, atom* atoms, const UInt8* text, Handle vars);
// The page-setup dialog and the printing dialog that opens a print job
// (mainglobals.printstate: 1 without the print dialog, 2 without the page
// setup); 62 when cancelled.
SInt16 pagesetup();
SInt16 pagefile();
// Opens a batch print job to the printer (1), a file (2, named by the path)
// or a preview (4), named by mainglobals.printname, with the options of
// mainglobals.printstate and mainglobals.printflags1906; 62 when cancelled.
SInt16 openbatchprintsession(SInt16 kind, Handle path);
// Closes every file a script opened (and a picture sequence or movie being
// recorded): before the script-error alert.
void closealluserfiles();
// Disposes of every movie shown in the window; redraws it when redraw is set
// (the multimedia layer's own, declared here for the commands that remove
// movies).
void dumpmoovs(WindowRef window, SInt16 redraw);
// Copies the text at the cursor up to the next return or NUL (at most 8192
// bytes; a longer line sets *truncated when given) into a new handle; the
// cursor is left on the character that ended the line. 1 when that is a
// return, 0 at the end of the text.
SInt16 collectoreturnlong(const UInt8** cursor, Handle* line, SInt16* truncated);
