// The interpreter's context: the state that only the script engine and the
// commands keep between statements, in one record grouped by job. It holds
// what a script's run leaves for the next statement or handler to read: the
// evaluator's and the loops' stacks, the message levels and the path of the
// send in progress, the first error of the run, the scripts' global variables
// and what the last find found. It is not the player's state: windows,
// projects, the open field, the global properties and the event being handled
// stay in mainglobals, which external code is handed and whose layout is
// fixed.
//
// There is one context, reached through interp(), on the main thread only.
// It starts as its members' initial values say and is set to them again at
// start-up (resetinterp), before the handles it holds are made; the message
// paths' buffers are kept (see pathstate).
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "script/hier.h"    // hier, usingslot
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
        // its field in the part list searched (hand) and the field's ID (a
        // script may delete the field, or one before it, meanwhile), the field
        // kind a search is held to (0 any; 4 card, 5 background, with give
        // naming the field), the object serial the match was found under (a
        // change clears it), and whether it lies in a card field (1) or a
        // background field (2).
        SInt32 beg = 0;
        SInt32 end = 0;
        SInt16 off = 0;
        UInt32 id = 0;
        SInt16 look = 0;
        formpart give{};
        SInt16 bail = 0;
        SInt16 incard = 0;
        Handle hand{};
    };

    // The statement stacks. A top or depth of -1 is an empty stack; the event
    // loop empties them at every pass (a handler that failed leaves them as
    // they were). The loops, switches and try blocks of a recursion nest as
    // deep as the stack guard lets it go, more than 16 bits count.
    struct stackstate {
        // Nesting depth of the expression evaluator, also the index of its
        // 60-byte entry in exprstack: a depth above 99 fails (error 111).
        SInt16 exprdepth = -1;
        Ptr exprstack = nullptr; // 60-byte entries, made at start-up
        // The repeat loops being run: the top record's index and the stack of
        // 32-byte records, grown in 8 KB steps.
        SInt32 repeattop = -1;
        Handle repeatstack{};
        // The switch statements being run, as the repeat loops.
        SInt32 switchtop = -1;
        Handle switchstack{};
        // Depth of try blocks being run: while not 0, script errors are not
        // recorded.
        SInt32 trydepth = 0;
    };

    // The messages being handled.
    struct messagestate {
        // The message path of the send in progress: that send's array of 27
        // hier records (saved and restored around each send).
        hier* curhiers = nullptr;
        // The message levels: a handle of 22-byte level records, its capacity
        // in records (grown by the send) and the top record's index, -1 while
        // no handler runs. The stack guard bounds recursion, and a large
        // stack holds more levels than 16 bits count.
        Handle levels{};
        SInt32 levelcap = 30;
        SInt32 leveltop = -1;
        // Depth of the sends in progress from the event loop.
        SInt16 sending = 0;
        Handle mehand{}; // reference of the object whose script runs ("me")
        // One byte per command token 2001..2223 and per function token
        // 3001..3203: 1 once a tokenized script has an "on" (a "function")
        // handler of that name; the sender skips the search otherwise.
        UInt8 comdefined[223]{};
        UInt8 fundefined[203]{};
    };

    // The first script error of the current run: the script text it was
    // posted in and its character offset, -1 for none ("the errorOffset").
    struct errorstate {
        Handle script{};
        SInt32 offset = -1;
    };

    // The scripts' global variables (also reached by external code's global
    // callbacks).
    struct variablestate {
        Handle globals{};
    };

    // What the last chunk cut and text match found, for the code that asked
    // for them (set before each is read).
    struct chunkstate {
        // Set by a line or item cut whose first chunk lies beyond the last
        // one: the number of chunks missing.
        SInt32 addcount = 0;
        // Set by a cut: for words, the word delimiters right after the range;
        // for lines and items, 1 when the range ends at a delimiter, -1 when it
        // runs to the end of the text.
        SInt32 delcount = 0;
        // Set while destchunk resolves the container of a chunk.
        SInt16 chunkflag = 0;
        // Start and end (from 0) of the last match of stringinstring.
        SInt32 tempbeg = 0;
        SInt32 tempend = 0;
    };

    // What the message paths are built from: the four lists of inserted
    // scripts (front and back, and the script editor's), filled with copies
    // of emptyhier when the engine starts (a path copies them from slot 0
    // upwards), and the target-name buffer, the long name of the target,
    // shortened level by level while a path is built (made by initface).
    // These are the engine's own from its start: resetinterp leaves them.
    struct pathstate {
        usingslot prehiers[prehiercount]{};
        usingslot posthiers[posthiercount]{};
        usingslot editprehiers[editprehiercount]{};
        usingslot editposthiers[editposthiercount]{};
        Handle targhand{};
    };

    stackstate stacks;
    messagestate messages;
    errorstate errors;
    variablestate variables;
    findstate find;
    chunkstate chunk;
    pathstate paths;
};

extern interpcontext interpstate;

// The one interpreter context.
inline interpcontext& interp() { return interpstate; }

// Sets the context but its message paths' buffers to its initial values;
// releases nothing.
void resetinterp();
