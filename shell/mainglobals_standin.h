// Stand-in: replaced by shell/mainglobals.h, the full global state record, when it lands.
// Only the fields the foundation's event queue, polling and stack guard use.
#pragma once

#include "platform/mactypes.h"

struct MainGlobalsStandin {
    SInt16 suspended;        // another program is in front
    SInt16 tracing;          // script tracing is on
    SInt16 abortcount;       // tracing mode bits kept by the abort test
    SInt16 allowinterrupts;  // the allowInterrupts property
    SInt16 interrupted;      // a user cancel was seen
    UInt32 curdrag;          // the drag being tracked, 0 when none
    void* queuehead;         // oldest node of the internal event queue
    void* queuetail;         // newest node
    UInt32 stacklimit;       // stack budget of the interpreter in bytes
};

extern MainGlobalsStandin mainglobals;
