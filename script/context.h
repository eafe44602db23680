// The interpreter's context: the state that only the script engine and the
// commands keep between statements, in one record grouped by job. It holds
// what a script's run leaves for the next statement or handler to read (what
// the last find found), not the player's state: windows, projects, the open
// field, the global properties and the event being handled stay in
// mainglobals, which external code is handed and whose layout is fixed.
//
// There is one context, reached through interp(), on the main thread only.
// It starts as its members' initial values say and is set to them again at
// start-up (resetinterp), before the handles it holds are made.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "script/objread.h" // formpart

struct interpcontext {
    // The find command: what it found (the found functions' texts), where it
    // framed it, and the match shown, from which a repeated find continues.
    struct findstate {
        Handle line{};   // "the foundLine"
        Handle text{};   // "the foundText"
        Handle chunk{};  // "the foundChunk"
        Handle field{};  // "the foundField"
        Handle window{}; // "the foundWindow"
        // The frame drawn around the match, in the card window's coordinates;
        // empty (top-left above bottom-right) while nothing is framed.
        Rect rect{32767, 32767, -32768, -32768};
        WindowRef wind{}; // the window the frame is drawn in, 0 when none
        // The match shown: its start and end in the field's text, the index of
        // its field in the part list searched (hand), the field kind a search
        // is held to (0 any; 4 card, 5 background, with give naming the field),
        // the object serial the match was found under (a change clears it), and
        // whether it lies in a card field (1) or a background field (2).
        SInt32 beg = 0;
        SInt32 end = 0;
        SInt16 off = 0;
        SInt16 look = 0;
        formpart give{};
        SInt16 bail = 0;
        SInt16 incard = 0;
        Handle hand{};
    };

    findstate find;
};

extern interpcontext interpstate;

// The one interpreter context.
inline interpcontext& interp() { return interpstate; }

// Sets the context to its initial values; releases nothing.
void resetinterp();
