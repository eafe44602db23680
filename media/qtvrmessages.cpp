// The panorama procedures: each formats its message with the movie id of its
// controller and sends it to the current card (dropped while messages are
// locked); the action always goes on.
#include "media/qtvrmessages.h"

#include "media/movies.h"
#include "platform/quickdraw.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The message procedures pick a name here by position, so the order is fixed by their arithmetic:
// qtvrintercepttext uses the selector less 0x2000 (0 to 10), enteringnode and leavingnode use 11
// and 12, and mouseoverhotspot adds its flags to 13.
const char* const qtvrmsgstrs[16] = {
    "panMovie",      "tiltMovie",      "zoomMovie",           "scrollMovie",  "enterMovie",     "withinMovie",
    "leaveMovie",    "mouseDownMovie", "mouseStillDownMovie", "mouseUpMovie", "triggerHotSpot", "enterNode",
    "leaveNode",     "enterHotSpot",   "withinHotSpot",       "leaveHotSpot",
};

namespace {

constexpr double pi = 3.141592653589793;

// Builds a Pascal string: the first byte holds the length, which a byte limits to 255, and the
// characters follow without the closing zero. What cardsend answers is ignored.
void sendtext(const char* message) {
    Str255 text;
    text[0] = UInt8(std::min<size_t>(std::strlen(message), 255));
    std::memcpy(text + 1, message, text[0]);
    (void)cardsend(text, 0, mainglobals.curwind.window);
}

} // namespace

std::string qtvrintercepttext(UInt32 movie, const QTVRInterceptRecord& intercept) {
    // Selector 0x2004 gives 4, "enterMovie"; a selector outside 0x2000 to 0x200A gives an empty
    // text, which interceptqtvr does not send.
    const SInt32 k = intercept.selector - 0x2000;
    if (k < 0 || k > 10) return {};
    char message[256];
    const void* p = intercept.parameter[0];
    const long id = long(movie);
    if (k <= 2) {
        // Pan, tilt and zoom arrive in radians and go out in degrees, so 1.5708 becomes about 90.
        // A null parameter counts as 0.
        const float radians = p ? *static_cast<const float*>(p) : 0.0f;
        std::snprintf(message, sizeof message, "%s %ld,%f", qtvrmsgstrs[k], id, double(radians) * 180.0 / pi);
    } else if (k == 3) {
        // The centre is sent as it stands, not turned into degrees. The quotes keep the pair
        // together as one parameter: movie 7 at 1.5 and 2 gives scrollMovie 7,"1.500000,2.000000".
        const QTVRFloatPoint c = p ? *static_cast<const QTVRFloatPoint*>(p) : QTVRFloatPoint{};
        std::snprintf(message, sizeof message, "%s %ld,\"%f,%f\"", qtvrmsgstrs[k], id, double(c.x), double(c.y));
    } else if (k <= 9) {
        // Horizontal goes first, although a Point stores v before h.
        const Point where = p ? *static_cast<const Point*>(p) : Point{};
        std::snprintf(message, sizeof message, "%s %ld,\"%ld,%ld\"", qtvrmsgstrs[k], id, long(where.h), long(where.v));
    } else {
        const UInt32 spot = p ? *static_cast<const UInt32*>(p) : 0;
        std::snprintf(message, sizeof message, "%s %ld,%ld", qtvrmsgstrs[k], id, long(spot));
    }
    return message;
}

// A controller shows one movie, whose id is the controller's.
OSErr interceptqtvr(UInt32, QTVRInterceptRecord* intercept, UInt32 controller, Boolean* cancel) {
    if (cancel) *cancel = false;
    if (!intercept) return noErr;
    const std::string text = qtvrintercepttext(controller, *intercept);
    if (!text.empty()) sendtext(text.c_str());
    return noErr;
}

OSErr enteringnode(UInt32, UInt32 nodeid, UInt32 controller) {
    char message[256];
    std::snprintf(message, sizeof message, "%s %ld,%ld", qtvrmsgstrs[11], long(controller), long(nodeid));
    sendtext(message);
    return noErr;
}

OSErr leavingnode(UInt32, UInt32 fromnode, UInt32 tonode, Boolean* cancel, UInt32 controller) {
    if (cancel) *cancel = false;
    char message[256];
    std::snprintf(message, sizeof message, "%s %ld,%ld,%ld", qtvrmsgstrs[12], long(controller), long(fromnode),
                  long(tonode));
    sendtext(message);
    return noErr;
}

OSErr mouseoverhotspot(UInt32, UInt32 hotspot, UInt32 flags, UInt32 controller) {
    // Flags 0, 1 and 2 select entries 13, 14 and 15 (enter, within, leave); a larger value would
    // index past the table.
    if (flags > 2) return noErr;
    char message[256];
    std::snprintf(message, sizeof message, "%s %ld,%ld", qtvrmsgstrs[13 + flags], long(controller), long(hotspot));
    sendtext(message);
    return noErr;
}
