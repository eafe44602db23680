// The built-in function dispatcher. A function call that no script handler
// and no external function answered comes here with its atoms (starting at
// "the" when the call began with it); the function word's token picks the
// handler, which parses its own arguments and leaves its answer in a value.
//
// Every function handler takes six arguments: the four of a command handler
// (commands/syscom.h), the out count of atoms the call took (counted from
// the first atom, "the" included) and the value that receives the answer.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

using funproc = SInt16 (*)(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);

// Runs the built-in function at the atoms. 176 for the functions refused
// while the current window is restricted; 41 for a word that is no
// function; positive errors of handlers have their position recorded.
SInt16 sysfun(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Function words without a handler: 41.
SInt16 neverfunproc(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);

// --- function handlers and families ---------------------------------------------------
#define VELMORA_FUNCTION(name) \
    SInt16 name(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value)
VELMORA_FUNCTION(funmath);     // numeric functions of one operand
VELMORA_FUNCTION(fundual);     // financial functions
VELMORA_FUNCTION(funlist);     // average, max, min, sum
VELMORA_FUNCTION(funrects);    // rectangle functions
VELMORA_FUNCTION(funquads);    // quad functions
VELMORA_FUNCTION(funlocs);     // point conversion
VELMORA_FUNCTION(fungraph);    // intersect, within
VELMORA_FUNCTION(funsing);     // functions of one argument
VELMORA_FUNCTION(funzero);     // functions without argument
VELMORA_FUNCTION(funcurr);     // currentMenu, currentWindow
VELMORA_FUNCTION(fundate);
VELMORA_FUNCTION(funtime);
VELMORA_FUNCTION(funcase);     // short, long and abbreviated date and time
VELMORA_FUNCTION(fundescribe);
VELMORA_FUNCTION(fundisk);     // diskSpace, version
VELMORA_FUNCTION(fundoasmsg);
VELMORA_FUNCTION(funerrortext);
VELMORA_FUNCTION(listlevels);  // scriptHierarchy
VELMORA_FUNCTION(funexists);
VELMORA_FUNCTION(funhasmemory);
VELMORA_FUNCTION(funshell);
VELMORA_FUNCTION(getselected);
VELMORA_FUNCTION(funreplace);
VELMORA_FUNCTION(funumbr);     // the number of ...
VELMORA_FUNCTION(funtextheightsum);
VELMORA_FUNCTION(funtextmargins);
VELMORA_FUNCTION(funtextwidthmax);
VELMORA_FUNCTION(fundragdata);
VELMORA_FUNCTION(funcommon);     // properties: commonProperties
VELMORA_FUNCTION(fundialog);     // files and dialogs: dialog
VELMORA_FUNCTION(funmovie);      // multimedia: movie
VELMORA_FUNCTION(funspellcheck); // text services: spellCheck
VELMORA_FUNCTION(funscript);     // externals: script
#undef VELMORA_FUNCTION
// offset and lineOffset: funoffs in script/textsearch.h.

// The names of all global variables separated by commas, as a new owned text.
SInt16 globaltofred(fred* value);
