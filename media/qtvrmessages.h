// The messages a panorama movie sends to the current card while scripts
// allow them ("panMovie", "enterNode", "withinHotSpot" ...). This player
// shows no panoramas, so nothing installs the procedures of media/movies.h;
// they are complete and answer as they would.
#pragma once

#include "platform/mactypes.h"

#include <string>

// The parameters of an intercepted panorama call: the selector (0x2000 set
// pan angle ... 0x200A trigger hot spot) and its parameters.
struct QTVRInterceptRecord {
    SInt32 reserved1;
    SInt32 selector;
    SInt32 reserved2;
    SInt32 reserved3;
    SInt32 paramCount;
    void* parameter[6];
};
// A view centre.
struct QTVRFloatPoint {
    float x;
    float y;
};

// The 16 message names, in the order of the intercept selectors (0x2000 + k
// uses entry k), then the node and hot-spot messages.
extern const char* const qtvrmsgstrs[16];

// The message text of an intercept for the movie; empty for another selector.
std::string qtvrintercepttext(UInt32 movie, const QTVRInterceptRecord& intercept);
